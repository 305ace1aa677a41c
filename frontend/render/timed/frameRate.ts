// Frame rates as exact fractions. A project stores its rate as the number the
// user picked (29.97); the broadcast rates stand for the NTSC fractions
// N / 1001 (30000 / 1001 for 29.97), so frame k is at k × 1001 / 30000 s and
// never drifts from a rounded period. Whole rates are N / 1.

export interface FrameRate {
  /** Frames per `den` seconds. */
  readonly num: number;
  readonly den: number;
}

/** The rates the editor offers, as stored. */
export const frameRateChoices = [23.976, 24, 25, 29.97, 30, 48, 50, 59.94, 60, 100, 119.88, 120] as const;

const ntscDen = 1001;

function gcd(a: number, b: number): number {
  while (b !== 0) [a, b] = [b, a % b];
  return a;
}

/**
 * The exact rate a stored frame rate stands for: a whole number is N / 1; a
 * number that is N / 1001 (N a multiple of 1000) written to three decimals
 * or more is that fraction; anything else (a hand-edited 12.5) is read to a
 * thousandth. A rate that is not a positive number has no frames: 0 / 1.
 */
export function frameRateOf(fps: number): FrameRate {
  if (!Number.isFinite(fps) || fps <= 0) return { num: 0, den: 1 };
  const whole = Math.round(fps);
  if (whole >= 1 && Math.abs(fps - whole) < 1e-9) return { num: whole, den: 1 };
  const nominal = Math.round((fps * ntscDen) / 1000);
  // Three decimals are within 0.0005 of the fraction: 0.5005 in units of 1 / 1001.
  if (nominal >= 1 && Math.abs(fps * ntscDen - nominal * 1000) < 0.6) return { num: nominal * 1000, den: ntscDen };
  const thousandths = Math.max(1, Math.round(fps * 1000));
  const divisor = gcd(thousandths, 1000);
  return { num: thousandths / divisor, den: 1000 / divisor };
}

/** Frames per second as a number (29.97002997… for 30000 / 1001). */
export function rateValue(rate: FrameRate): number {
  return rate.num / rate.den;
}

/** The rate as people write it: "25", "29.97", "23.976", "119.88" (at most three decimals). */
export function rateLabel(fps: number): string {
  const rate = frameRateOf(fps);
  if (rate.num === 0) return String(fps);
  return String(Math.round((rate.num / rate.den) * 1000) / 1000);
}

/** The number a project stores for a rate: its label's value (29.97 for 30000 / 1001). */
export function storedRate(fps: number): number {
  return Number(rateLabel(fps));
}

/** Whole frames the timecode counts per second: 30 for 29.97, 24 for 23.976. */
export function nominalRate(rate: FrameRate): number {
  return Math.round(rate.num / rate.den);
}

/** The time of frame k in seconds: k × den / num. */
export function frameTime(k: number, rate: FrameRate): number {
  return (k * rate.den) / rate.num;
}

/** Nearest integer, halves upward. */
function nearest(x: number): number {
  return Math.floor(x + 0.5);
}

/** Frames in a loop of `duration` seconds: the nearest whole number (300 for 10 s at 29.97). */
export function framesIn(duration: number, rate: FrameRate): number {
  return nearest((rate.num * duration) / rate.den);
}

/**
 * Frames between two key frames: two seconds rounded to a whole frame (60 at
 * 29.97, 48 at 23.976), at least one.
 */
export function keyFrameSpacing(rate: FrameRate): number {
  return Math.max(1, nearest((2 * rate.num) / rate.den));
}

/**
 * The frame that carries second s (its flash and beep): the frame nearest
 * that whole second of time. At whole rates it is exactly s × fps.
 */
export function secondFrame(s: number, rate: FrameRate): number {
  return nearest((s * rate.num) / rate.den);
}
