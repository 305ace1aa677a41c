import type { Surface } from '../surface';

/**
 * Fills a row of equal blocks, left to right: block k starts at x0 + k·step,
 * is h tall and at least ceil(step) wide. Block edges fall inside pixels, and
 * two anti-aliased edges meeting in one pixel each leave part of it uncovered,
 * so the background would show through as a faint seam. Every block but the
 * last therefore runs on under the next one, which is drawn over it: two
 * pixels past the next block's start, so no pixel holds both of its edges
 * even on a rotated surface, and never past the last block's own end,
 * ceil(step) after its start.
 */
export function fillBlockRow(s: Surface, colours: readonly string[], x0: number, y0: number, step: number, h: number): void {
  const last = colours.length - 1;
  const rowEnd = last * step + Math.ceil(step);
  for (let k = 0; k <= last; k++) {
    s.fillStyle = colours[k]!;
    s.fillRect(x0 + k * step, y0, k < last ? Math.min(step + 2, rowEnd - k * step) : Math.ceil(step), h);
  }
}
