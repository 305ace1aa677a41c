// The surfaces list (map mode): one row per surface of the open output.
import { deleteSurface, duplicateSurface, num, type SurfaceRecord } from '../../project';
import { button, deleteButton, el, line, numberInput, rectGrid, row, slider, sliderLine } from './dom';
import { fieldNumber, rectFieldRanges, rotationField, rotationRange } from './rules';
import { markSelected, type ListsEditor } from './types';

type RectFields = Record<'x' | 'y' | 'w' | 'h', HTMLInputElement>;

export interface SurfaceList {
  renderSurfaceList(): void;
  /** Shows the surface's x, y, w, h in its row without rebuilding (during a drag). */
  syncSurfaceFields(surface: SurfaceRecord): void;
}

/** Edits made in this list's rows: the list does not rebuild under the user's hands. */
export const surfacesOrigin = 'surfaces';

export function makeSurfaceList(container: HTMLElement, editor: ListsEditor): SurfaceList {
  const doc = container.ownerDocument;
  const rows = new Map<number, HTMLElement>();
  // Remembered by surface id, cleared at every rebuild.
  const rectFields = new Map<number, RectFields>();
  const rowEdit = (label: string, apply: () => void, merge?: string) => editor.edit(label, apply, { origin: surfacesOrigin, merge });

  function duplicate(surface: SurfaceRecord): void {
    const output = editor.activeOutput();
    if (!output) return;
    editor.edit(`duplicate ${surface.label}`, () => { editor.vars.selectedSurfaceId = duplicateSurface(output, surface).id; });
  }

  function remove(surface: SurfaceRecord): void {
    const output = editor.activeOutput();
    if (!output) return;
    editor.edit(`delete ${surface.label}`, () => {
      if (deleteSurface(output, surface) && editor.vars.selectedSurfaceId === surface.id) editor.vars.selectedSurfaceId = null;
    });
  }

  function surfaceRow(surface: SurfaceRecord): HTMLElement {
    const r = row(doc, editor.vars.selectedSurfaceId === surface.id, () => {
      if (editor.vars.selectedSurfaceId === surface.id) return;
      editor.vars.selectedSurfaceId = surface.id;
      markSelected(rows, surface.id);
    });
    rows.set(surface.id, r);

    const include = el(doc, 'input', { type: 'checkbox', title: 'Include in Cards exports' });
    include.checked = surface.include !== false;
    include.addEventListener('change', () => rowEdit(`${include.checked ? 'tick' : 'untick'} ${surface.label} for Cards`, () => { surface.include = include.checked; }));
    const label = el(doc, 'input', { type: 'text', className: 'row-name' });
    label.value = surface.label ?? '';
    const typedLabel = editor.typedStep(label, `surface-label:${surface.id}`).merge;
    label.addEventListener('input', () => rowEdit('rename surface', () => { surface.label = label.value; }, typedLabel));
    const colour = el(doc, 'input', { type: 'color', className: 'row-colour' });
    colour.value = surface.color;
    const pickedColour = editor.typedStep(colour, `surface-colour:${surface.id}`).merge;
    colour.addEventListener('input', () => rowEdit(`colour ${surface.label}`, () => { surface.color = colour.value; }, pickedColour));

    const rotTitle = 'Rotate surface (double-click to reset)';
    const rot = slider(doc, num(surface.rot), rotationRange);
    const rotField = numberInput(doc, num(surface.rot), rotationRange, { title: 'Rotation (degrees)', className: 'row-rot' });
    const turning = editor.typedStep(rot, `surface-rot:${surface.id}`).merge;
    rot.addEventListener('input', () => {
      rotField.value = rot.value;
      rowEdit(`rotate ${surface.label}`, () => { surface.rot = Number(rot.value); }, turning);
    });
    rotField.addEventListener('change', () => {
      const value = rotationField(rotField.value);
      rot.value = rotField.value = String(value);
      rowEdit(`rotate ${surface.label}`, () => { surface.rot = value; });
    });
    rot.addEventListener('dblclick', () => {
      rot.value = rotField.value = '0';
      rowEdit(`rotate ${surface.label}`, () => { surface.rot = 0; });
    });
    const rotLine = sliderLine(doc, '↻', rotTitle, rot);
    rotLine.append(rotField);

    const fields: RectFields = {
      x: numberInput(doc, num(surface.x), rectFieldRanges.x),
      y: numberInput(doc, num(surface.y), rectFieldRanges.y),
      w: numberInput(doc, num(surface.w), rectFieldRanges.w),
      h: numberInput(doc, num(surface.h), rectFieldRanges.h),
    };
    for (const key of ['x', 'y', 'w', 'h'] as const) {
      const field = fields[key];
      field.addEventListener('change', () => {
        const value = fieldNumber(field.value);
        field.value = String(value);
        rowEdit(`change ${key} of ${surface.label}`, () => { surface[key] = value; });
      });
    }
    rectFields.set(surface.id, fields);

    r.append(
      line(doc, include, label, colour),
      line(doc,
        button(doc, '✎ Edit card', () => editor.editSurface(surface.id)),
        button(doc, '⧉ Duplicate', () => duplicate(surface)),
        deleteButton(doc, () => remove(surface)),
      ),
      rotLine,
      rectGrid(doc, fields),
    );
    return r;
  }

  return {
    renderSurfaceList() {
      rows.clear();
      rectFields.clear();
      const output = editor.activeOutput();
      container.replaceChildren(...(output ? output.screens.map(surfaceRow) : []));
    },
    syncSurfaceFields(surface) {
      const fields = rectFields.get(surface.id);
      if (!fields) return;
      for (const key of ['x', 'y', 'w', 'h'] as const) fields[key].value = String(num(surface[key]));
    },
  };
}
