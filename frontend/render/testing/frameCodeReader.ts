// A frame code reader for tests: it finds the code in an RGBA picture and
// reads it back, with the code's geometry and levels. The host's reader
// (src/ndi/frame_code.cpp) follows the same steps: a row crossed by white runs
// three cells long at both marks, the cell size from the distance between the
// marks' outer edges, each bit from its two cells' difference, the check value.
import {
  firstPayloadCell, frameCodeCells, frameCodeOfBits, markSpanCells, payloadBits, type FrameCodeValue,
} from '../frameCode/layout';

export interface Picture {
  width: number;
  height: number;
  /** RGBA, row after row, 4 bytes a pixel. */
  data: Uint8Array | Uint8ClampedArray;
}

export interface FrameCodeReading {
  value: FrameCodeValue;
  /** Left edge of the code's box, in pixels of the picture (sub-pixel). */
  left: number;
  /** Top edge of the code's box. */
  top: number;
  /** Cell width and height in pixels of the picture. */
  cellX: number;
  cellY: number;
  /** Mean RGB of the white and of the black cells. */
  white: [number, number, number];
  black: [number, number, number];
}

// The first search's threshold; a found code is read again at the middle of
// its cells' height with the threshold half way between its own levels.
const firstThreshold = 128;

function lumaRow(p: Picture, y: number): Float64Array {
  const row = new Float64Array(p.width);
  const base = y * p.width * 4;
  for (let x = 0; x < p.width; x += 1) {
    const i = base + 4 * x;
    row[x] = 0.2126 * p.data[i]! + 0.7152 * p.data[i + 1]! + 0.0722 * p.data[i + 2]!;
  }
  return row;
}

/** A white run [start, end) with edges where the luma crosses the threshold, between pixel centres. */
interface Run { start: number; end: number; }

function crossing(a: number, b: number, i: number, threshold: number): number {
  // Pixel i's centre is at i + 0.5; the edge lies where the line from a to b meets the threshold.
  return i + 0.5 + (threshold - a) / (b - a);
}

function whiteRuns(row: Float64Array, threshold: number): Run[] {
  const runs: Run[] = [];
  let start: number | null = row[0]! >= threshold ? 0 : null;
  for (let x = 0; x + 1 < row.length; x += 1) {
    const a = row[x]!, b = row[x + 1]!;
    if (a < threshold && b >= threshold) start = crossing(a, b, x, threshold);
    else if (a >= threshold && b < threshold && start !== null) {
      runs.push({ start, end: crossing(a, b, x, threshold) });
      start = null;
    }
  }
  return runs;
}

/** Mean of the values whose pixel centres lie in [from, to]; the nearest pixel when none does. */
function meanOver(row: Float64Array, from: number, to: number): number {
  let sum = 0, n = 0;
  for (let x = Math.max(0, Math.ceil(from - 0.5)); x + 0.5 <= to && x < row.length; x += 1) {
    sum += row[x]!;
    n += 1;
  }
  if (n > 0) return sum / n;
  const nearest = Math.min(row.length - 1, Math.max(0, Math.floor((from + to) / 2)));
  return row[nearest]!;
}

interface RowReading { value: FrameCodeValue; left: number; cell: number; white: number; black: number; }

function readRow(row: Float64Array, threshold: number): RowReading | null {
  const runs = whiteRuns(row, threshold);
  for (let i = 0; i < runs.length; i += 1) {
    const mark = runs[i]!;
    const u0 = (mark.end - mark.start) / 3;
    if (u0 < 0.6) continue;
    const expectedEnd = mark.start + markSpanCells * u0;
    for (let j = i + 1; j < runs.length; j += 1) {
      const end = runs[j]!;
      if (end.end > expectedEnd + 0.15 * markSpanCells * u0) break;
      if (end.end < expectedEnd - 0.15 * markSpanCells * u0) continue;
      const u = (end.end - mark.start) / markSpanCells;
      if (Math.abs(mark.end - mark.start - 3 * u) > u || Math.abs(end.end - end.start - 3 * u) > u) continue;
      const cell = (k: number): number => {
        const centre = mark.start + (k - 0.5) * u;
        return meanOver(row, centre - u / 4, centre + u / 4);
      };
      const white = cell(2), black = cell(4);
      const contrast = white - black;
      if (contrast < 40) continue;
      const bits: number[] = [];
      for (let b = 0; b < payloadBits; b += 1) {
        const d = cell(firstPayloadCell + 2 * b) - cell(firstPayloadCell + 2 * b + 1);
        if (Math.abs(d) < contrast / 4) break;
        bits.push(d > 0 ? 1 : 0);
      }
      const value = frameCodeOfBits(bits);
      if (value) return { value, left: mark.start - u, cell: u, white, black };
    }
  }
  return null;
}

function lumaAt(p: Picture, x: number, y: number): number {
  const i = 4 * (y * p.width + x);
  return 0.2126 * p.data[i]! + 0.7152 * p.data[i + 1]! + 0.0722 * p.data[i + 2]!;
}

/** Top and bottom edges of the white cells in column x, from row y. */
function verticalExtent(p: Picture, x: number, y: number, threshold: number): [number, number] {
  let top = y;
  while (top > 0 && lumaAt(p, x, top - 1) >= threshold) top -= 1;
  let bottom = y;
  while (bottom + 1 < p.height && lumaAt(p, x, bottom + 1) >= threshold) bottom += 1;
  const above = top > 0 ? crossing(lumaAt(p, x, top - 1), lumaAt(p, x, top), top - 1, threshold) : 0;
  const below = bottom + 1 < p.height ? crossing(lumaAt(p, x, bottom), lumaAt(p, x, bottom + 1), bottom, threshold) : p.height;
  return [above, below];
}

function meanRgb(p: Picture, points: Array<[number, number]>): [number, number, number] {
  const sum = [0, 0, 0];
  for (const [x, y] of points) {
    const i = 4 * (Math.round(y) * p.width + Math.round(x));
    for (let c = 0; c < 3; c += 1) sum[c]! += p.data[i + c]!;
  }
  return sum.map((v) => v / points.length) as [number, number, number];
}

/** Reads the frame code of a picture, searching rows from the bottom up; null when none reads. */
export function readFrameCode(p: Picture): FrameCodeReading | null {
  for (let y = p.height - 1; y >= 0; y -= 1) {
    const first = readRow(lumaRow(p, y), firstThreshold);
    if (!first) continue;
    // The row found may graze the cells' top or bottom, where they are only
    // partly white: read again in the middle of their height, then once more
    // with the threshold half way between the levels found there.
    const markX = Math.floor(first.left + 2.5 * first.cell);
    const [top0, bottom0] = verticalExtent(p, markX, y, firstThreshold);
    const middle = Math.min(p.height - 1, Math.max(0, Math.floor((top0 + bottom0) / 2)));
    const row = lumaRow(p, middle);
    const atMiddle = readRow(row, firstThreshold) ?? first;
    const threshold = (atMiddle.white + atMiddle.black) / 2;
    const found = readRow(row, threshold) ?? atMiddle;
    const { value, left, cell } = found;
    const [bandTop, bandBottom] = verticalExtent(p, markX, middle, threshold);
    const cellY = (bandBottom - bandTop) / 2;
    const mid = Math.min(p.height - 1, Math.max(0, (bandTop + bandBottom) / 2 - 0.5));
    const at = (k: number): [number, number] => [Math.min(p.width - 1, Math.max(0, left + (k + 0.5) * cell - 0.5)), mid];
    return {
      value, left, top: bandTop - cellY, cellX: cell, cellY,
      white: meanRgb(p, [1, 2, 3, frameCodeCells - 4, frameCodeCells - 3, frameCodeCells - 2].map(at)),
      black: meanRgb(p, [0, 4, frameCodeCells - 5, frameCodeCells - 1].map(at)),
    };
  }
  return null;
}
