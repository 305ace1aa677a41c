// The hand-off of finished files: the host's save dialog inside the desktop
// program, a download in a plain browser.
import { exportBlob, hasHost } from '../host';
import { cancelledOutcome, downloadedOutcome, type SaveOutcome } from '../project';
import { isHostFile, type HostFile } from './video/index';

/** How long a download's object URL stays valid. */
export const revokeDelayMs = 10_000;

/** The last file handed to the host: each waits until the one before is answered. */
let queue: Promise<unknown> = Promise.resolve();

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The one place that calls the host's save command: the written file's name, false when cancelled, a rejection its error text. */
async function askHost(blob: Blob, name: string): Promise<SaveOutcome> {
  try {
    const written = await exportBlob(blob, name);
    return written === false ? cancelledOutcome : { kind: 'saved', name: written };
  } catch (error) {
    return { kind: 'failed', error: errorText(error) };
  }
}

/**
 * Save dialogs come one at a time and in the order the files were handed
 * over: a file goes to the host only once the one before has been answered.
 */
function handToHost(blob: Blob | HostFile, name: string): Promise<SaveOutcome> {
  // A file the host already holds (a QuickTime clip) is saved by the host itself.
  const answered = queue.then(() => (isHostFile(blob) ? blob.save(name) : askHost(blob, name)));
  queue = answered;
  return answered;
}

function download(blob: Blob, fileName: string): SaveOutcome {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), revokeDelayMs);
  return downloadedOutcome;
}

/**
 * Offers the file to the user under the suggested name. Inside the host it
 * resolves once the save dialog has been answered and the file written (or
 * not); in a browser at once, with the download started.
 */
export function saveBlob(blob: Blob | HostFile, fileName: string): Promise<SaveOutcome> {
  if (hasHost()) return handToHost(blob, fileName);
  if (isHostFile(blob)) return Promise.resolve({ kind: 'failed', error: 'this file is held by the desktop program' });
  return Promise.resolve(download(blob, fileName));
}
