// After the host lost the page's display process and loaded the page again:
// the project that was open, shown as it was (its tab is stored with it; the
// open output and surface come from the session memory), and a notice saying
// what happened until the user dismisses it. Opening the project restarts
// its ticked NDI sources; the host stopped the old page's first.
import { takeRecoveryReason } from '../host';
import { loadHub, openProject, state, type OutputRecord } from '../project';
import { ui } from './dom';
import { editor } from './editorState';
import { recallWhereWeWere, type WhereWeAre } from './sessionMemory';
import { updateView } from './view';

export function recoveryNoticeText(reason: string): string {
  return `The display process stopped (${reason}) and was restarted; your project is as last saved.`;
}

type Ids = Pick<WhereWeAre, 'activeOutputId' | 'editingSurfaceId' | 'selectedOutputId' | 'selectedSurfaceId'>;

/** The editor's ids as they were, kept only where they still name an output or a surface of it. */
export function restoredIds(where: WhereWeAre, outputs: readonly OutputRecord[]): Ids {
  const output = outputs.find((o) => o.id === where.activeOutputId);
  const hasSurface = (id: number | null) => output !== undefined && output.screens.some((s) => s.id === id);
  return {
    activeOutputId: output ? where.activeOutputId : null,
    editingSurfaceId: hasSurface(where.editingSurfaceId) ? where.editingSurfaceId : null,
    selectedOutputId: outputs.some((o) => o.id === where.selectedOutputId) ? where.selectedOutputId : null,
    selectedSurfaceId: hasSurface(where.selectedSurfaceId) ? where.selectedSurfaceId : null,
  };
}

function showNotice(text: string): void {
  const { recoveryNotice, recoveryText, recoveryDismiss } = ui();
  recoveryText.textContent = text;
  recoveryNotice.hidden = false;
  recoveryDismiss.addEventListener('click', () => { recoveryNotice.hidden = true; }, { once: true });
}

export interface Recovery {
  /** Why the host loaded the page again. */
  reason: string;
  /** Where the editor was when the display process was lost. */
  where: WhereWeAre | null;
}

/**
 * What to restore, or null on an ordinary start. Call first thing at
 * start-up: the editor notes where it is at every view change, and its
 * first one would overwrite where it was.
 */
export function takeRecovery(): Recovery | null {
  const reason = takeRecoveryReason();
  return reason === null ? null : { reason, where: recallWhereWeWere() };
}

/** Call once the splash is built and before the NDI client starts. */
export function restoreAfterLoss(recovery: Recovery | null): void {
  if (recovery === null) return;
  showNotice(recoveryNoticeText(recovery.reason));
  const { where } = recovery;
  if (!where?.projectId || !loadHub().projects.some((entry) => entry.id === where.projectId)) return;
  if (!openProject(where.projectId)) return;
  Object.assign(editor, restoredIds(where, state.project.outputs));
  updateView();
}
