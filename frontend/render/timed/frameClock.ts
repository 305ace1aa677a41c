// Position of a loop time on the frame grid. A second begins on the frame
// nearest its whole second of time (exactly on it at whole rates; at 29.97
// second 33 begins on frame 989, at 32.99997 s), so the counter, the flash
// and the beep change together on a frame, never between two.
import { frameRateOf, frameTime, secondFrame, type FrameRate } from './frameRate';

// The small addition keeps a frame time that lands a rounding error short of
// a boundary on the right frame (29/25 s must be frame 4 of second 1, not
// frame 3).
const frameEpsilon = 0.000001;

export interface FramePosition {
  /** Whole seconds: the last second whose first frame has begun. */
  second: number;
  /** Frame within the second, from 0. */
  frame: number;
  /** Frame of the loop: the second's first frame plus `frame`. */
  index: number;
  /**
   * Time on the counter's clock: `second` plus the part of it gone, so that
   * whole values fall on the frames that begin a second. At whole rates it is
   * the time itself.
   */
  counted: number;
}

/** Start of second s in seconds: the time of the frame that carries it. */
function secondBegins(s: number, rate: FrameRate): number {
  return frameTime(secondFrame(s, rate), rate);
}

/**
 * Whether second s has begun at t. A whole-second start is exact in floating
 * point; a fractional one (1.001 at 29.97) may be reached by a frame time a
 * rounding error short, which still counts.
 */
function hasBegun(t: number, s: number, rate: FrameRate): boolean {
  const begins = secondBegins(s, rate);
  if (t >= begins) return true;
  return !Number.isInteger(begins) && ((t - begins) * rate.num) / rate.den + frameEpsilon >= 0;
}

export function framePosition(t: number, fps: number): FramePosition {
  const rate = frameRateOf(fps);
  if (rate.num === 0) return { second: Math.floor(t), frame: 0, index: 0, counted: t };
  // A second's first frame lies within half a frame of it: the second is the
  // one of the time, or a neighbour.
  let second = Math.floor(t);
  if (hasBegun(t, second + 1, rate)) second += 1;
  else if (!hasBegun(t, second, rate)) second -= 1;
  const first = secondFrame(second, rate);
  const frames = secondFrame(second + 1, rate) - first;
  const begins = frameTime(first, rate);
  const raw = Math.floor(((t - begins) * rate.num) / rate.den + frameEpsilon);
  // A time within the epsilon below the next second would read as one frame
  // past the last ("00:25" at 25 fps); it is still the last frame of this one.
  const frame = Math.min(Math.max(0, raw), Math.max(0, frames - 1));
  const counted = second + (t - begins) / (secondBegins(second + 1, rate) - begins);
  return { second, frame, index: first + frame, counted };
}
