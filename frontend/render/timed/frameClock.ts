// Position of a loop time on the frame grid. The small addition keeps a frame
// time that lands a rounding error short of a boundary on the right frame
// (29/25 s must be frame 4 of second 1, not frame 3).
const frameEpsilon = 0.000001;

export interface FramePosition {
  /** Whole seconds. */
  second: number;
  /** Frame within the second, 0 … ceil(fps) − 1. */
  frame: number;
}

export function framePosition(t: number, fps: number): FramePosition {
  const second = Math.floor(t);
  const raw = Math.floor((t - second) * fps + frameEpsilon);
  // A time within the epsilon below the next whole second would read as frame
  // fps (e.g. "00:25" at 25 fps); it is still the last frame of this second.
  const frame = Math.min(raw, Math.max(0, Math.ceil(fps) - 1));
  return { second, frame };
}
