// How frames reach the host, chosen once, when the first source is about to
// start: the frame worker draws, reads back and sends them (handing the
// pixels to the page where only the page reaches the host's shared frame
// region), or, where the platform has no worker, this thread does it all.
import { ndiFrame, type FrameOutcome } from '../host';
import type { State } from '../project';
import type { Canvas2D } from '../render';
import type { WorkerFrames } from './workerFrames';

/** An off-screen drawing surface that reads its pixels back as RGBA bytes. */
export interface PixelSurface {
  context: Canvas2D;
  pixels(): Uint8ClampedArray;
}

/** A sender as the transport draws it. */
export interface TransportSender {
  id: string;
  w: number;
  h: number;
  outputId: unknown;
  /** The surface streamed; null for an output's whole raster. */
  surfaceId: unknown;
  /** Draws the sender's picture at time t (this thread's drawing only). */
  draw: (context: Canvas2D, t: number) => void;
}

export interface FrameTransport {
  /** True when the frame worker draws and sends the frames. */
  readonly inWorker: boolean;
  /** The senders now active, in order; a new or resized one gets a new surface. */
  setSenders(senders: readonly TransportSender[]): void;
  /** Brings the worker's copy of the record up to date (call once a clock run). */
  refresh(state: State): void;
  /**
   * Draws sender `id` at `t` and hands it to the host with its timecode (100
   * ns units); settles with what the host did with it. Throws at once when
   * this thread's drawing fails.
   */
  send(id: string, t: number, timecode?: number): Promise<FrameOutcome>;
}

function workerTransport(frames: WorkerFrames): FrameTransport {
  return {
    inWorker: true,
    setSenders: (senders) => frames.setSenders(senders.map(({ id, w, h, outputId, surfaceId }) => ({ id, w, h, outputId, surfaceId }))),
    refresh: (state) => frames.refresh(state),
    send: (id, t, timecode) => frames.frame(id, t, timecode),
  };
}

function pageTransport(makeSurface: (w: number, h: number) => PixelSurface): FrameTransport {
  const drawn = new Map<string, { sender: TransportSender; surface: PixelSurface }>();
  return {
    inWorker: false,
    setSenders(senders) {
      const kept = new Map<string, { sender: TransportSender; surface: PixelSurface }>();
      for (const sender of senders) {
        const old = drawn.get(sender.id);
        const sameSize = old && old.sender.w === sender.w && old.sender.h === sender.h;
        kept.set(sender.id, { sender, surface: sameSize ? old.surface : makeSurface(sender.w, sender.h) });
      }
      drawn.clear();
      for (const [id, entry] of kept) drawn.set(id, entry);
    },
    refresh: () => {},
    send(id, t, timecode) {
      const entry = drawn.get(id);
      if (!entry) throw new Error(`no sender ${id}`);
      entry.sender.draw(entry.surface.context, t);
      return ndiFrame(id, entry.surface.pixels(), timecode);
    },
  };
}

/**
 * The transport: the worker `makeWorker` starts, else this thread's drawing
 * on surfaces from `makeSurface`. A worker that fails to start counts as none.
 */
export function chooseTransport(makeSurface: (w: number, h: number) => PixelSurface, makeWorker?: () => WorkerFrames | undefined): FrameTransport {
  let frames: WorkerFrames | undefined;
  try {
    frames = makeWorker?.();
  } catch {
    frames = undefined;
  }
  return frames ? workerTransport(frames) : pageTransport(makeSurface);
}
