import type { Surface } from '../surface';

/**
 * Fills one block of a bar pattern: from its exact (fractional) start to its
 * exact end rounded up to a whole pixel. The next block, drawn later, starts
 * at its own exact position over that overlap (under one pixel). Two
 * anti-aliased edges meeting inside one pixel would each leave part of it
 * uncovered and let the background through as a faint seam; with the right
 * edge on a pixel boundary the shared pixel is a blend of the two bars only.
 */
export function fillBlock(s: Surface, colour: string, x0: number, y0: number, x1: number, y1: number): void {
  s.fillStyle = colour;
  s.fillRect(x0, y0, Math.ceil(x1) - x0, Math.ceil(y1) - y0);
}
