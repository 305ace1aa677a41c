// The LED map's pixel-aligned marks (panel colours, frames, corner pixels)
// drawn for a whole block of panels with a number of path parts that grows
// with its rows plus columns instead of its panels.
//
// Each mark covers whole pixels only when the canvas draws in whole pixels
// (`drawsWholePixels`), so it can be cut into different pieces without
// changing a pixel: what matters is which pixels one fill or stroke covers,
// and each covered pixel is painted once, at full coverage, in the same
// colour, exactly as by the panel-by-panel drawing (a clip or opacity set by
// the caller acts on every pixel the same way in both).
import type { Canvas2D } from '../canvas';

/** Panels of pw × ph pixels from column c0 up to c1 and row r0 up to r1 (ends excluded). */
export interface PanelBlock {
  pw: number; ph: number;
  c0: number; c1: number;
  r0: number; r1: number;
}

/** The first index from `from` whose parity is `odd`. */
const firstOf = (from: number, odd: number): number => from + ((from + odd) % 2);

/**
 * The chessboard: colour A where column + row is even, B where odd. A full
 * column stripe for every odd column and a full row stripe for every odd row
 * overlap an odd number of times exactly on the B panels; with the block
 * itself added, on the A panels. Each colour is one even-odd fill.
 */
export function fillChessboard(s: Canvas2D, b: PanelBlock, colourA: string, colourB: string): void {
  const x0 = b.c0 * b.pw, y0 = b.r0 * b.ph, w = (b.c1 - b.c0) * b.pw, h = (b.r1 - b.r0) * b.ph;
  for (const odd of [0, 1]) {
    s.fillStyle = odd ? colourB : colourA;
    s.beginPath();
    if (!odd) s.rect(x0, y0, w, h);
    for (let c = firstOf(b.c0, 1); c < b.c1; c += 2) s.rect(c * b.pw, y0, b.pw, h);
    for (let r = firstOf(b.r0, 1); r < b.r1; r += 2) s.rect(x0, r * b.ph, w, b.ph);
    s.fill('evenodd');
  }
}

/**
 * The one-pixel frames on every panel's outermost pixels: each panel column
 * gives its first and last pixel column, each panel row its first and last
 * pixel row, all as one non-zero fill in the frame colour. A stroked frame
 * covers its corner pixels only in part, which this does not copy: the
 * opaque corner squares drawn over them later hide the difference.
 */
export function fillFrames(s: Canvas2D, b: PanelBlock): void {
  const x0 = b.c0 * b.pw, y0 = b.r0 * b.ph, w = (b.c1 - b.c0) * b.pw, h = (b.r1 - b.r0) * b.ph;
  s.beginPath();
  for (let c = b.c0; c < b.c1; c++) {
    s.rect(c * b.pw, y0, 1, h);
    s.rect((c + 1) * b.pw - 1, y0, 1, h);
  }
  for (let r = b.r0; r < b.r1; r++) {
    s.rect(x0, r * b.ph, w, 1);
    s.rect(x0, (r + 1) * b.ph - 1, w, 1);
  }
  s.fill();
}

/**
 * The 2 × 2 corner squares of every panel: where the two-pixel column
 * stripes at each panel's left and right edge cross the two-pixel row
 * stripes at its top and bottom edge. The columns clip one fill of the rows.
 */
export function fillCorners(s: Canvas2D, b: PanelBlock): void {
  const x0 = b.c0 * b.pw, y0 = b.r0 * b.ph, w = (b.c1 - b.c0) * b.pw, h = (b.r1 - b.r0) * b.ph;
  s.save();
  s.beginPath();
  for (let c = b.c0; c < b.c1; c++) {
    s.rect(c * b.pw, y0, 2, h);
    s.rect((c + 1) * b.pw - 2, y0, 2, h);
  }
  s.clip();
  s.beginPath();
  for (let r = b.r0; r < b.r1; r++) {
    s.rect(x0, r * b.ph, w, 2);
    s.rect(x0, (r + 1) * b.ph - 2, w, 2);
  }
  s.fill();
  s.restore();
}
