// What the page and the NDI frame worker say to each other.
import type { FrameOutcome } from '../host';
import type { State } from '../project';

/** A sender as the worker draws it: its size and what it shows. */
export interface WorkerSender {
  id: string;
  w: number;
  h: number;
  outputId: unknown;
  /** The surface streamed; null for an output's whole raster. */
  surfaceId: unknown;
}

export type ToWorker =
  /** The project record, pictures as ImageBitmaps in their overlays' `img`. */
  | { type: 'record'; state: State }
  | { type: 'senders'; senders: WorkerSender[] }
  /** Whether the worker sends frames to the host itself or hands the pixels back. */
  | { type: 'route'; direct: boolean }
  /** Draw sender `id` at time `t`, read it back and send it to the host (with its timecode, 100 ns units). */
  | { type: 'frame'; id: string; t: number; seq: number; timecode?: number };

export type FromWorker =
  /** Frame `seq` reached the host, which did `outcome` with it (no `error`), or failed (`error`). */
  | { type: 'sent'; seq: number; outcome?: FrameOutcome; error?: string; timing?: FrameTiming }
  /** The worker cannot reach the host itself: the page sends these pixels. */
  | { type: 'pixels'; seq: number; id: string; pixels: Uint8ClampedArray; timing?: FrameTiming };

/** Where a frame's time went in the worker, in ms (for the benchmark). */
export interface FrameTiming {
  drawMs: number;
  readMs: number;
  sendMs: number;
}
