// The Export panel: one click handler per button, each running its job
// through the busy wrapper; the Cancel button and Esc; the group shown for
// the current view.
import { clipFormats, type ClipFormat } from '../video/index';
import { exportButtonIds, makeExportJobs, type ExportButtonId, type ExportDeps, type ExportJob } from './jobs';
import { cancelExport, runExport, type ExportPanelParts } from './runExport';

export const exportGroupIds = { card: 'exportCard', map: 'exportMapButtons', project: 'exportProjectButtons' } as const;
export type ExportView = keyof typeof exportGroupIds;

type Root = Document | ParentNode;

function find<T extends HTMLElement>(root: Root, id: string): T | null {
  const finder = root as ParentNode & { getElementById?: (id: string) => HTMLElement | null };
  return (finder.getElementById ? finder.getElementById(id) : root.querySelector(`#${id}`)) as T | null;
}

function byId<T extends HTMLElement>(root: Root, id: string): T {
  const element = find<T>(root, id);
  if (!element) throw new Error(`The export panel has no element "${id}".`);
  return element;
}

export interface WiredExportPanel {
  parts: ExportPanelParts;
  jobs: Record<ExportButtonId, ExportJob>;
  /** Runs one button's job as its click would. */
  run(id: ExportButtonId): Promise<void>;
}

/**
 * Focus goes where the user can stop the export (its button is disabled
 * now), and back to that button once the export ends, unless the user has
 * moved it elsewhere meanwhile.
 */
function moveFocus(cancel: HTMLElement, started: HTMLElement): { restore(): void } {
  if (typeof cancel.focus !== 'function') return { restore() {} };
  cancel.focus();
  return {
    restore() {
      const doc = cancel.ownerDocument;
      const active = doc?.activeElement;
      if (!active || active === cancel || active === doc.body) started.focus();
    },
  };
}

/**
 * Finds the eleven buttons, `exportProgress`, `exportCancel` and
 * `exportStatus` under root (the document), installs one click handler per
 * button, the Cancel button and Esc within the panel, and returns the parts
 * and jobs. Call once at start-up.
 */
export function wireExportPanel(root: Root, deps: ExportDeps): WiredExportPanel {
  const buttons = exportButtonIds.map((id) => byId<HTMLButtonElement>(root, id));
  const progress = byId<HTMLProgressElement>(root, 'exportProgress');
  const cancel = byId<HTMLButtonElement>(root, 'exportCancel');
  const status = byId<HTMLElement>(root, 'exportStatus');
  const parts: ExportPanelParts = { buttons, progress, status, cancel };
  const jobs = makeExportJobs(deps, {
    status: (text) => { status.textContent = text; },
    progress: (fraction) => { progress.value = fraction; },
  });
  const run = (id: ExportButtonId) => runExport(parts, (exportRun) => jobs[id](exportRun));
  exportButtonIds.forEach((id, i) => buttons[i]!.addEventListener('click', () => {
    const running = run(id);
    const focus = moveFocus(cancel, buttons[i]!);
    void running.finally(() => focus.restore());
  }));
  cancel.addEventListener('click', () => { cancelExport(); });
  // Esc while the focus is inside the export panel (the Cancel button has it once an export starts).
  const panel = (cancel as { closest?: (selector: string) => Element | null }).closest?.('[data-panel="export"]') ?? cancel;
  panel.addEventListener('keydown', (event) => {
    if ((event as KeyboardEvent).key === 'Escape' && cancelExport()) event.preventDefault();
  });
  return { parts, jobs, run };
}

/** The "Format" choice of each view's group: one setting, shown in all three. */
export const exportFormatIds = ['exportFormat', 'exportMapFormat', 'exportProjectFormat'] as const;

/**
 * Wires the three Format choices to one value and returns a reader of it.
 * Without the desktop host only "H.264 MP4" is offered: the QuickTime
 * formats are the host's encoders.
 */
export function wireFormatChoice(root: Root, hostFormats: boolean): () => ClipFormat {
  const selects = exportFormatIds.map((id) => byId<HTMLSelectElement>(root, id));
  let chosen: ClipFormat = 'mp4';
  for (const select of selects) {
    const document = select.ownerDocument;
    select.replaceChildren(...clipFormats.map(({ value, label }) => {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = label;
      if (value !== 'mp4') option.hidden = option.disabled = !hostFormats;
      return option;
    }));
    if (!hostFormats) (select.closest?.('label') ?? select).hidden = true;
    select.value = chosen;
    select.addEventListener('change', () => {
      const value = select.value as ClipFormat;
      chosen = clipFormats.some((format) => format.value === value) ? value : 'mp4';
      for (const other of selects) other.value = chosen;
    });
  }
  return () => chosen;
}

/** Shows exactly the group of buttons of the view and hides the other two. */
export function showExportGroup(root: Root, view: ExportView): void {
  for (const [key, id] of Object.entries(exportGroupIds)) byId(root, id).hidden = key !== view;
}
