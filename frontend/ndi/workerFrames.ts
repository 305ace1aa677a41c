// The page's side of the NDI frame worker: keeps the worker's copy of the
// record and of the senders current, and turns each frame request into a
// promise that settles when the host has the frame (or refused it).
import { ndiFrame, releaseBytes, type FrameOutcome } from '../host';
import { drawingKey, undrawnKeys, type State } from '../project';
import type { FromWorker, ToWorker, WorkerSender } from './workerMessages';

/** The worker as the page uses it; tests hand in a fake. */
export interface WorkerPort {
  postMessage(message: ToWorker): void;
  onmessage: ((event: MessageEvent<FromWorker>) => void) | null;
}

export interface WorkerFrames {
  /** Posts the record when it changed since the last post (pictures once decoded as bitmaps). */
  refresh(state: State): void;
  setSenders(senders: WorkerSender[]): void;
  /** True (the default): the worker sends frames itself; false: it hands the pixels to the page, which sends them. */
  sendFromWorker(direct: boolean): void;
  /** Draws sender `id` at `t` in the worker and hands it to the host; settles with what the host did with it. */
  frame(id: string, t: number, timecode?: number): Promise<FrameOutcome>;
  /** Frames answered and the worker's time spent on them, in ms (for the benchmark). */
  readonly timings: { frames: number; drawMs: number; readMs: number; sendMs: number };
}

type Bitmap = ImageBitmap | CanvasImageSource;
type MakeBitmap = (image: CanvasImageSource) => Promise<Bitmap>;

export function createWorkerFrames(port: WorkerPort, makeBitmap: MakeBitmap = (image) => createImageBitmap(image as ImageBitmapSource)): WorkerFrames {
  const waiting = new Map<number, { resolve: (outcome: FrameOutcome) => void; reject: (error: unknown) => void; timecode?: number }>();
  let nextSeq = 1;
  // Pictures are told apart by identity: a new picture is a new element.
  const pictureIds = new WeakMap<object, number>();
  const bitmaps = new WeakMap<object, Bitmap>();
  const decoding = new WeakSet<object>();
  // A picture that cannot become a bitmap is left out rather than holding the record back forever.
  const failed = new WeakSet<object>();
  let nextPictureId = 1;
  let postedKey = '';
  let latest: State | undefined;
  const timings = { frames: 0, drawMs: 0, readMs: 0, sendMs: 0 };

  port.onmessage = (event) => {
    const message = event.data;
    const entry = waiting.get(message.seq);
    if (!entry) return;
    waiting.delete(message.seq);
    if (message.timing) {
      timings.frames += 1;
      timings.drawMs += message.timing.drawMs;
      timings.readMs += message.timing.readMs;
      timings.sendMs += message.timing.sendMs;
    }
    if (message.type === 'pixels') {
      const { pixels } = message;
      ndiFrame(message.id, pixels, entry.timecode).then(
        (outcome) => { releaseBytes(pixels); entry.resolve(outcome); },
        (error: unknown) => { releaseBytes(pixels); entry.reject(error); },
      );
    }
    else if (message.error === undefined) entry.resolve(message.outcome ?? 'sent');
    else entry.reject(message.error);
  };

  function pictureId(image: object): number {
    let id = pictureIds.get(image);
    if (id === undefined) {
      id = nextPictureId++;
      pictureIds.set(image, id);
    }
    return id;
  }


  /** A structured-cloneable copy, pictures replaced by their bitmaps; undefined while one is still decoding. */
  function cloneForWorker(value: unknown, missing: object[]): unknown {
    if (Array.isArray(value)) return value.map((item) => cloneForWorker(item, missing));
    if (!value || typeof value !== 'object') return typeof value === 'function' ? undefined : value;
    const copy: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value)) {
      if (undrawnKeys.has(key)) continue;
      if (key === 'img') {
        if (!item || typeof item !== 'object') continue;
        const bitmap = bitmaps.get(item);
        if (bitmap) copy[key] = bitmap;
        else if (failed.has(item)) continue;
        else missing.push(item);
        continue;
      }
      copy[key] = cloneForWorker(item, missing);
    }
    return copy;
  }

  function post(state: State, key: string): void {
    const missing: object[] = [];
    const copy = cloneForWorker(state, missing) as State;
    if (missing.length === 0) {
      port.postMessage({ type: 'record', state: copy });
      postedKey = key;
      return;
    }
    // The worker keeps its last record until every picture is a bitmap, so
    // that it never draws a card with a picture left out.
    for (const image of missing) {
      if (decoding.has(image)) continue;
      decoding.add(image);
      makeBitmap(image as CanvasImageSource).then(
        (bitmap) => {
          bitmaps.set(image, bitmap);
          if (latest) refresh(latest, true);
        },
        () => {
          failed.add(image);
          if (latest) refresh(latest, true);
        },
      );
    }
  }

  function refresh(state: State, force = false): void {
    latest = state;
    const key = drawingKey(state, pictureId);
    if (key === postedKey && !force) return;
    post(state, key);
  }

  return {
    timings,
    refresh: (state) => refresh(state),
    sendFromWorker(direct) {
      port.postMessage({ type: 'route', direct });
    },
    setSenders(senders) {
      port.postMessage({ type: 'senders', senders });
    },
    frame(id, t, timecode) {
      const seq = nextSeq++;
      return new Promise<FrameOutcome>((resolve, reject) => {
        waiting.set(seq, { resolve, reject, timecode });
        port.postMessage({ type: 'frame', id, t, seq, timecode });
      });
    },
  };
}
