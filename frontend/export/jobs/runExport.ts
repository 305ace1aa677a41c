// One export at a time: the busy flag, the disabled buttons, the progress
// bar, and the failure text.
import { failedStatus } from './names';

/** True while an export runs; the preview neither advances, beeps nor redraws meanwhile. */
export const exportState = { exporting: false };

export function isExporting(): boolean {
  return exportState.exporting;
}

/** The panel's parts the wrapper touches; plain records stand in for them in tests. */
export interface ExportPanelParts {
  /** All eleven export buttons, shown or not. */
  buttons: readonly { disabled: boolean }[];
  progress: { value: number; hidden: boolean };
  status: { textContent: string | null };
}

/**
 * Runs the job unless another export is running (the click is then dropped,
 * not queued). Whatever the job's end, the buttons come back and the bar goes.
 */
export async function runExport(panel: ExportPanelParts, job: () => Promise<void>): Promise<void> {
  if (exportState.exporting) return;
  exportState.exporting = true;
  for (const button of panel.buttons) button.disabled = true;
  panel.progress.value = 0;
  panel.progress.hidden = false;
  try {
    await job();
  } catch (error) {
    panel.status.textContent = failedStatus(error);
  } finally {
    exportState.exporting = false;
    panel.progress.hidden = true;
    for (const button of panel.buttons) button.disabled = false;
  }
}
