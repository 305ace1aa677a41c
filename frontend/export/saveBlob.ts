// The hand-off of finished files: the host's save dialog inside the desktop
// program, a download in a plain browser. Returns at once either way.
import { hasHost, invokeHost } from '../host/bridge';

/** How long a download's object URL stays valid. */
export const revokeDelayMs = 10_000;

/** The last file on its way to the host: each waits for the one before to be sent (not answered). */
let queue: Promise<void> = Promise.resolve();

/** The one place that calls the host's save command. */
function sendToHost(bytes: ArrayBuffer, name: string): void {
  invokeHost('export_blob', bytes, { name }).catch(() => {
    // The outcome of the user's save dialog is not reported back.
  });
}

/**
 * Reading a blob's bytes is asynchronous and a small blob can be read
 * before a large one, so the sends are chained: files reach the host in
 * the order they were handed over, without waiting for any reply.
 */
function handToHost(blob: Blob, name: string): void {
  const bytes = blob.arrayBuffer();
  queue = queue
    .then(() => bytes)
    .then((buffer) => sendToHost(buffer, name))
    .catch(() => {});
}

function download(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), revokeDelayMs);
}

/** Offers the file to the user under the suggested name; returns before the user has saved it. */
export function saveBlob(blob: Blob, fileName: string): void {
  if (hasHost()) handToHost(blob, fileName);
  else download(blob, fileName);
}
