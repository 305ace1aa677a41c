// The NDI panel's list: one check box per output, then one per surface of it.
import type { OutputRecord, SurfaceRecord, State } from '../project';

export interface ListOptions {
  /** Boxes can be ticked only once the runtime is known to be there. */
  enabled: boolean;
  /** Called after a box changed its record's `ndi`. */
  changed: () => void;
}

function row(doc: Document, record: OutputRecord | SurfaceRecord, caption: string, indent: boolean, options: ListOptions): HTMLLabelElement {
  const label = doc.createElement('label');
  label.className = 'check';
  if (indent) label.style.marginLeft = '16px';
  const box = doc.createElement('input');
  box.type = 'checkbox';
  box.checked = record.ndi === true;
  box.disabled = !options.enabled;
  box.addEventListener('change', () => {
    record.ndi = box.checked;
    options.changed();
  });
  label.append(box, doc.createTextNode(` ${caption}`));
  return label;
}

/** Replaces the rows of `list` with the project's outputs and surfaces, in order. */
export function fillNdiList(list: HTMLElement, state: State, options: ListOptions): void {
  const doc = list.ownerDocument;
  const rows: HTMLElement[] = [];
  const outputs = Array.isArray(state.project?.outputs) ? state.project.outputs : [];
  for (const output of outputs) {
    rows.push(row(doc, output, `${output.name} (full output)`, false, options));
    const surfaces = Array.isArray(output.screens) ? output.screens : [];
    for (const surface of surfaces) rows.push(row(doc, surface, surface.label, true, options));
  }
  list.replaceChildren(...rows);
}
