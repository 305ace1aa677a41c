// One row of a bar pattern (SMPTE and EBU bars, colour bars, ramp, level patches).
import type { Canvas2D } from './canvas';

// How far a bar runs on under the bar drawn after it. A device pixel spans at
// most √2 card pixels in any direction, however the caller has rotated the
// card, so with 2 no pixel holds both anti-aliased edges of a boundary.
const barRunOn = 2;

/**
 * Fills one row of a bar pattern: bar i in colours[i] from edgeAt(i) to
 * edgeAt(i + 1) (exact, fractional positions), from top to bottom. Where two
 * bars meet, the anti-aliased edges of both would each leave part of a pixel
 * uncovered and the background would show through as a faint seam, so every
 * bar but the last runs on two pixels under the next, which is drawn over it.
 * The bar's body ends on the pixel boundary just past the next bar's start;
 * the run-on beyond it covers whole pixel rows only: in a pixel row that the
 * row's top or bottom edge crosses, the next bar covers each pixel only in
 * part and a run-on under it would tint it. The last bar is drawn its
 * width rounded up to whole pixels, and no bar runs past that end. With a
 * floor below the bottom (rows drawn after this one reach down to it) the
 * row runs on under them the same way.
 */
export function fillBarRow(
  s: Canvas2D, colours: readonly string[], edgeAt: (i: number) => number, top: number, bottom: number, floor = bottom,
): void {
  const last = colours.length - 1;
  const lastStart = edgeAt(last);
  const rowEnd = lastStart + Math.ceil(edgeAt(last + 1) - lastStart);
  const drawnBottom = Math.min(bottom + barRunOn, floor);
  const runTop = Math.ceil(top);
  const runBottom = floor > bottom ? drawnBottom : Math.floor(bottom);
  for (let i = 0; i < last; i++) {
    const x = edgeAt(i), next = edgeAt(i + 1);
    const boundary = Math.min(Math.ceil(next), rowEnd);
    s.fillStyle = colours[i]!;
    s.fillRect(x, top, boundary - x, drawnBottom - top);
    // The run-on starts well inside the bar, so that under a rotation no
    // pixel holds both its left edge and the bar's right edge either.
    const runStart = Math.max(x, Math.floor(next) - barRunOn);
    const runEnd = Math.min(next + barRunOn, rowEnd);
    if (runEnd > boundary && runBottom > runTop) s.fillRect(runStart, runTop, runEnd - runStart, runBottom - runTop);
  }
  s.fillStyle = colours[last]!;
  s.fillRect(lastStart, top, rowEnd - lastStart, drawnBottom - top);
}
