// The Export panel: one click handler per button, each running its job
// through the busy wrapper, and the group shown for the current view.
import { exportButtonIds, makeExportJobs, type ExportButtonId, type ExportDeps, type ExportJob } from './jobs';
import { runExport, type ExportPanelParts } from './runExport';

export const exportGroupIds = { card: 'exportCard', map: 'exportMapButtons', project: 'exportProjectButtons' } as const;
export type ExportView = keyof typeof exportGroupIds;

function byId<T extends HTMLElement>(root: ParentNode & { getElementById?: (id: string) => HTMLElement | null }, id: string): T {
  const element = root.getElementById ? root.getElementById(id) : root.querySelector(`#${id}`);
  if (!element) throw new Error(`The export panel has no element "${id}".`);
  return element as T;
}

export interface WiredExportPanel {
  parts: ExportPanelParts;
  jobs: Record<ExportButtonId, ExportJob>;
  /** Runs one button's job as its click would. */
  run(id: ExportButtonId): Promise<void>;
}

/**
 * Finds the eleven buttons, `exportProgress` and `exportStatus` under root
 * (the document), installs one click handler per button and returns the
 * parts and jobs. Call once at start-up.
 */
export function wireExportPanel(root: Document | ParentNode, deps: ExportDeps): WiredExportPanel {
  const buttons = exportButtonIds.map((id) => byId<HTMLButtonElement>(root, id));
  const progress = byId<HTMLProgressElement>(root, 'exportProgress');
  const status = byId<HTMLElement>(root, 'exportStatus');
  const parts: ExportPanelParts = { buttons, progress, status };
  const jobs = makeExportJobs(deps, {
    status: (text) => { status.textContent = text; },
    progress: (fraction) => { progress.value = fraction; },
  });
  const run = (id: ExportButtonId) => runExport(parts, jobs[id]);
  exportButtonIds.forEach((id, i) => buttons[i]!.addEventListener('click', () => { void run(id); }));
  return { parts, jobs, run };
}

/** Shows exactly the group of buttons of the view and hides the other two. */
export function showExportGroup(root: Document | ParentNode, view: ExportView): void {
  for (const [key, id] of Object.entries(exportGroupIds)) byId(root, id).hidden = key !== view;
}
