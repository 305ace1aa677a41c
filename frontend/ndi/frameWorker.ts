// The NDI frame worker: draws every sender's picture on its own
// OffscreenCanvas with the same routines as the page, reads the pixels back
// and sends them to the host, all off the page's main thread, so the editor
// stays responsive while streaming. The page posts the record whenever it
// changes and asks for each frame with its time.
import { ndiFrameFromWorker, warmWorkerBridge } from '../host';
import { deriveSurfaceCard, drawOutputMap, type State } from '../project';
import { frameCodeSenderId, makeCard, renderCard } from '../render';
import type { FrameTiming, FromWorker, ToWorker, WorkerSender } from './workerMessages';

interface Surface {
  sender: WorkerSender;
  context: OffscreenCanvasRenderingContext2D;
}

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
};

let state: State | undefined;
const surfaces = new Map<string, Surface>();
/** Null until a send through the scheme proves or disproves itself. */
let directSend: boolean | null = null;

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function setSenders(senders: WorkerSender[]): void {
  const kept = new Set(senders.map((sender) => sender.id));
  for (const id of [...surfaces.keys()]) if (!kept.has(id)) surfaces.delete(id);
  for (const sender of senders) {
    const surface = surfaces.get(sender.id);
    if (surface && surface.sender.w === sender.w && surface.sender.h === sender.h) {
      surface.sender = sender;
      continue;
    }
    const context = new OffscreenCanvas(sender.w, sender.h).getContext('2d', { willReadFrequently: true });
    if (!context) throw new Error('no 2D context');
    surfaces.set(sender.id, { sender, context });
  }
}

function draw(surface: Surface, t: number, timing: FrameTiming): Uint8ClampedArray {
  if (!state) throw new Error('no record yet');
  const { sender, context } = surface;
  const started = performance.now();
  const outputs = Array.isArray(state.project?.outputs) ? state.project.outputs : [];
  const output = outputs.find((item) => item.id === sender.outputId);
  if (!output) throw new Error(`no output ${String(sender.outputId)}`);
  if (sender.surfaceId === null) {
    drawOutputMap(context, state, output, t, null);
  } else {
    const surface = (Array.isArray(output.screens) ? output.screens : []).find((item) => item.id === sender.surfaceId);
    if (!surface) throw new Error(`no surface ${String(sender.surfaceId)}`);
    renderCard(context, deriveSurfaceCard(state, surface), t, { frameCodeSender: frameCodeSenderId(sender.id) });
  }
  timing.drawMs = performance.now() - started;
  const drawn = performance.now();
  const pixels = context.getImageData(0, 0, sender.w, sender.h).data;
  timing.readMs = performance.now() - drawn;
  return pixels;
}

async function frame(id: string, t: number, seq: number, timecode?: number): Promise<void> {
  const surface = surfaces.get(id);
  let pixels: Uint8ClampedArray;
  const timing: FrameTiming = { drawMs: 0, readMs: 0, sendMs: 0 };
  try {
    if (!surface) throw new Error(`no sender ${id}`);
    pixels = draw(surface, t, timing);
  } catch (error) {
    scope.postMessage({ type: 'sent', seq, error: `draw: ${errorText(error)}` });
    return;
  }
  if (directSend !== false) {
    try {
      const sending = performance.now();
      const outcome = await ndiFrameFromWorker(id, pixels, fetch, timecode);
      timing.sendMs = performance.now() - sending;
      directSend = true;
      scope.postMessage({ type: 'sent', seq, outcome, timing });
      return;
    } catch (error) {
      // A host error text is a string; a failed load (no scheme access from
      // here) is a TypeError: then the page sends from now on.
      if (directSend === true || typeof error === 'string') {
        scope.postMessage({ type: 'sent', seq, error: errorText(error) });
        return;
      }
      directSend = false;
    }
  }
  scope.postMessage({ type: 'pixels', seq, id, pixels, timing }, [pixels.buffer]);
}

scope.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'record') state = message.state;
  else if (message.type === 'senders') setSenders(message.senders);
  else if (message.type === 'route') directSend = message.direct ? null : false;
  else void frame(message.id, message.t, message.seq, message.timecode);
};

// The first drawing (code not yet compiled) and the first request are far
// slower than the rest: pay for both at start, before a sender waits on them.
try {
  const context = new OffscreenCanvas(32, 18).getContext('2d', { willReadFrequently: true });
  if (context) {
    renderCard(context, makeCard({ width: 32, height: 18 }), 0, {});
    context.getImageData(0, 0, 32, 18);
  }
} catch {
  // only a warm-up
}
warmWorkerBridge().catch(() => {});
