// The host bridge as seen from a dedicated worker of the app's page. The
// page's bridge lives on `window` only; a worker of the same origin calls the
// same endpoint directly, with the same request shape (command in the path,
// raw body, its length, the one parameter as percent-encoded JSON headers).
// Workers send frames, nothing else (and ask for the runtime's state once, to
// open the way before the first frame).

import { frameHeaders, frameOutcome, type FrameOutcome } from './commands';
import { callHeaders, hostCommands, invokeEndpoint } from './protocol';

/** Sends one frame of RGBA pixels to the sender `id`; rejects with the host's error text. */
export async function ndiFrameFromWorker(id: string, pixels: ArrayBuffer | ArrayBufferView, fetchImpl: typeof fetch = fetch, timecode?: number): Promise<FrameOutcome> {
  const response = await fetchImpl(invokeEndpoint + hostCommands.ndiFrame, {
    method: 'POST',
    body: pixels as BodyInit,
    headers: {
      [callHeaders.payload]: 'raw',
      [callHeaders.length]: String(pixels.byteLength),
      [callHeaders.extra]: encodeURIComponent(JSON.stringify(frameHeaders(id, timecode))),
    },
    cache: 'no-store',
  });
  const text = await response.text();
  if (!response.ok) throw text;
  return frameOutcome(JSON.parse(text));
}

/** Asks `ndi_status` once: the first request of a worker is slow, so a worker makes it before it has frames to send. */
export async function warmWorkerBridge(fetchImpl: typeof fetch = fetch): Promise<void> {
  const response = await fetchImpl(invokeEndpoint + hostCommands.ndiStatus, {
    method: 'POST', body: '{}', headers: { [callHeaders.payload]: 'json' }, cache: 'no-store',
  });
  await response.text();
}
