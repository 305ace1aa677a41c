// One export at a time: the busy flag, the disabled buttons, the progress
// bar with its Cancel button, and the failure and cancel texts.
import type { ExportRun } from './jobs';
import { cancelledStatus, failedStatus } from './names';

/** True while an export runs; the preview neither advances, beeps nor redraws meanwhile. */
export const exportState = { exporting: false };

/** Stops the running export; null while none runs. */
let cancelRunning: (() => void) | null = null;

export function isExporting(): boolean {
  return exportState.exporting;
}

/**
 * Cancels the running export: it stops within a frame, closes its encoders
 * and hands nothing more to the user. False when no export runs.
 */
export function cancelExport(): boolean {
  if (!cancelRunning) return false;
  cancelRunning();
  return true;
}

/** The panel's parts the wrapper touches; plain records stand in for them in tests. */
export interface ExportPanelParts {
  /** All eleven export buttons, shown or not. */
  buttons: readonly { disabled: boolean }[];
  progress: { value: number; hidden: boolean };
  status: { textContent: string | null };
  /** Shown beside the bar while an export runs. */
  cancel?: { hidden: boolean };
}

/** Why an export stopped when the user cancelled it. */
class ExportCancelled extends Error {
  constructor() {
    super(cancelledStatus);
    this.name = 'ExportCancelled';
  }
}

/**
 * Runs the job unless another export is running (the click is then dropped,
 * not queued). Whatever the job's end, the buttons come back and the bar goes.
 */
export async function runExport(panel: ExportPanelParts, job: (run: ExportRun) => Promise<void>): Promise<void> {
  if (exportState.exporting) return;
  const controller = new AbortController();
  exportState.exporting = true;
  cancelRunning = () => controller.abort(new ExportCancelled());
  for (const button of panel.buttons) button.disabled = true;
  panel.progress.value = 0;
  panel.progress.hidden = false;
  if (panel.cancel) panel.cancel.hidden = false;
  try {
    await job({ signal: controller.signal });
  } catch (error) {
    panel.status.textContent = controller.signal.aborted ? cancelledStatus : failedStatus(error);
  } finally {
    exportState.exporting = false;
    cancelRunning = null;
    panel.progress.hidden = true;
    if (panel.cancel) panel.cancel.hidden = true;
    for (const button of panel.buttons) button.disabled = false;
  }
}
