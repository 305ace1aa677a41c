// SMPTE timecode (ST 12-1) of a frame: HH:MM:SS:FF counted at the whole rate
// nearest the real one. At 29.97 and 59.94 it is drop-frame: the labels of
// frames 0 and 1 (0 to 3 at 59.94) are left out at the start of every minute
// except each tenth, so the label keeps up with the clock (";" before the
// frames says so). Elsewhere every label is used (":").
import { frameRateOf, nominalRate, type FrameRate } from './frameRate';

export interface TimecodeParts {
  hours: number;
  minutes: number;
  seconds: number;
  frames: number;
}

export interface Timecode extends TimecodeParts {
  dropFrame: boolean;
  /** Frames counted per second (30 at 29.97); above 100 the frames take three digits. */
  base: number;
}

/** The start timecode of a new project, and of one that has none. */
export const defaultTimecode = '00:00:00:00';

/** Labels left out at the start of a minute: 2 at 29.97, 4 at 59.94, none at other rates. */
export function droppedLabels(rate: FrameRate): number {
  if (rate.den !== 1001 || (rate.num !== 30000 && rate.num !== 60000)) return 0;
  return rate.num / 15000;
}

export function isDropFrame(rate: FrameRate): boolean {
  return droppedLabels(rate) > 0;
}

/** Frames in one day of timecode; the count starts again after it. */
function framesPerDay(rate: FrameRate): number {
  const base = nominalRate(rate);
  return 24 * 60 * (60 * base - droppedLabels(rate)) + 24 * 6 * droppedLabels(rate);
}

const floorMod = (n: number, m: number) => ((n % m) + m) % m;

/** The timecode of frame n counted from 00:00:00:00 (wrapping after 24 hours). */
export function timecodeOfFrame(n: number, rate: FrameRate): Timecode {
  const base = nominalRate(rate);
  const drop = droppedLabels(rate);
  if (base < 1) return { hours: 0, minutes: 0, seconds: 0, frames: 0, dropFrame: false, base: 1 };
  let label = floorMod(Math.floor(n), framesPerDay(rate));
  if (drop > 0) {
    // Each ten minutes hold nine minutes that lose `drop` labels and one that keeps them all.
    const perTen = 600 * base - 9 * drop;
    const perMinute = 60 * base - drop;
    const tens = Math.floor(label / perTen);
    const within = label % perTen;
    label += 9 * drop * tens + (within > drop ? drop * Math.floor((within - drop) / perMinute) : 0);
  }
  const frames = label % base;
  const totalSeconds = Math.floor(label / base);
  return {
    hours: Math.floor(totalSeconds / 3600),
    minutes: Math.floor(totalSeconds / 60) % 60,
    seconds: totalSeconds % 60,
    frames,
    dropFrame: drop > 0,
    base,
  };
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/**
 * "01:00:00:00", or "01:00:00;00" for drop-frame; above 100 fps the
 * frames have three digits ("00:00:00:119"), so the text keeps its width.
 */
export function timecodeText(tc: Pick<Timecode, keyof TimecodeParts | 'dropFrame'> & { base?: number }): string {
  const frameDigits = Math.max(2, String((tc.base ?? 1) - 1).length);
  const frames = String(tc.frames).padStart(frameDigits, '0');
  return `${twoDigits(tc.hours)}:${twoDigits(tc.minutes)}:${twoDigits(tc.seconds)}${tc.dropFrame ? ';' : ':'}${frames}`;
}

/**
 * Reads "HH:MM:SS:FF" with ":", ";" or "." between the fields (one or two
 * digits each; hours below 24, minutes and seconds below 60), or eight digits
 * in a row. Null for anything else.
 */
export function parseTimecode(text: unknown): TimecodeParts | null {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  const match = /^(\d{1,2})[:;.](\d{1,2})[:;.](\d{1,2})[:;.](\d{1,3})$/.exec(trimmed) ?? /^(\d\d)(\d\d)(\d\d)(\d\d)$/.exec(trimmed);
  if (!match) return null;
  const [hours, minutes, seconds, frames] = match.slice(1).map(Number) as [number, number, number, number];
  if (hours > 23 || minutes > 59 || seconds > 59) return null;
  return { hours, minutes, seconds, frames };
}

/**
 * The parts as a label that exists at the rate: frames past the last of a
 * second become the last; a drop-frame label that is left out (00:01:00;00)
 * becomes the first one after it (00:01:00;02).
 */
export function validLabel(parts: TimecodeParts, rate: FrameRate): TimecodeParts {
  const base = Math.max(1, nominalRate(rate));
  const drop = droppedLabels(rate);
  let frames = Math.min(parts.frames, base - 1);
  if (drop > 0 && parts.seconds === 0 && parts.minutes % 10 !== 0) frames = Math.max(frames, drop);
  return { ...parts, frames };
}

/** The frame number of a label counted from 00:00:00:00 (the inverse of `timecodeOfFrame`). */
export function frameOfTimecode(parts: TimecodeParts, rate: FrameRate): number {
  const base = nominalRate(rate);
  if (base < 1) return 0;
  const { hours, minutes, seconds, frames } = validLabel(parts, rate);
  const totalMinutes = 60 * hours + minutes;
  const labels = (3600 * hours + 60 * minutes + seconds) * base + frames;
  return labels - droppedLabels(rate) * (totalMinutes - Math.floor(totalMinutes / 10));
}

/** A start timecode as stored: "HH:MM:SS:FF" with colons, or the default when it cannot be read. */
export function storedTimecode(text: unknown): string {
  const parts = parseTimecode(text);
  if (!parts) return defaultTimecode;
  return [parts.hours, parts.minutes, parts.seconds, parts.frames].map(twoDigits).join(':');
}

/**
 * Frame k of a loop as a frame number from 00:00:00:00: the loop starts at
 * `start` (a stored start timecode; unreadable means 00:00:00:00) and counts
 * at the stored rate `fps`. The same on every pass of the loop.
 */
export function loopTimecodeFrame(k: number, start: unknown, fps: number): number {
  const parts = parseTimecode(start);
  return (parts ? frameOfTimecode(parts, frameRateOf(fps)) : 0) + k;
}

/** The timecode of frame k of a loop (see `loopTimecodeFrame`). */
export function loopTimecode(k: number, start: unknown, fps: number): Timecode {
  return timecodeOfFrame(loopTimecodeFrame(k, start, fps), frameRateOf(fps));
}

/**
 * Frame n's timecode as a time in units of 100 ns (NDI's timecode field): the
 * real time of frame n from 00:00:00:00 (the count starting again each day,
 * as the label does), n × den / num seconds, kept whole in each step so that
 * a day's frames stay exact.
 */
export function timecodeTicks(n: number, rate: FrameRate): number {
  if (rate.num <= 0 || nominalRate(rate) < 1) return 0;
  const units = floorMod(Math.floor(n), framesPerDay(rate)) * rate.den;
  const whole = Math.floor(units / rate.num);
  const rest = units - whole * rate.num;
  return whole * 10_000_000 + Math.floor((rest * 10_000_000) / rate.num + 0.5);
}
