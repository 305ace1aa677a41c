// Whether opaque rectangles hide a ground completely, so the ground need not
// be drawn. Every card starts by filling its whole rectangle with an opaque
// colour, and every output map paints its whole raster; where unrotated,
// pixel-aligned ones tile the area beneath, the ground (for a map, a black
// fill and a full-raster anti-aliased hatch) can never show. That holds only
// while the caller draws in whole device pixels at full opacity: under a
// scale or a fractional offset the edges between cards are anti-aliased and
// let a little of whatever lies beneath through.
import { maxCardSide, type Canvas2D } from '../render/index';
import { minSurfaceSide, readOutput, readSurface, type SurfaceView } from './outputSchema';
import type { OutputRecord, State } from './record';

/** Set `enabled` to false to always draw the grounds (reference pictures in tests and benchmarks). */
export const groundSkipping = { enabled: true };

type CallerState = Partial<Pick<CanvasRenderingContext2D, 'getTransform' | 'globalCompositeOperation' | 'filter'>>;

/**
 * True when the context composites plainly at full opacity and its transform
 * is at most a whole-pixel translation, so pixel-aligned rectangles fill whole
 * device pixels. A context that cannot tell its transform does not qualify.
 */
export function drawsWholePixels(s: Canvas2D): boolean {
  const c = s as Canvas2D & CallerState;
  if (!groundSkipping.enabled || s.globalAlpha !== 1 || typeof c.getTransform !== 'function') return false;
  if (c.globalCompositeOperation !== undefined && c.globalCompositeOperation !== 'source-over') return false;
  if (c.filter !== undefined && c.filter !== 'none') return false;
  const m = c.getTransform();
  return m.a === 1 && m.b === 0 && m.c === 0 && m.d === 1 && Number.isInteger(m.e) && Number.isInteger(m.f);
}

type Edges = readonly [left: number, top: number, right: number, bottom: number];

/** True when the rectangles (left, top, right, bottom) together cover 0,0–W,H. */
export function rectsCover(rects: readonly Edges[], W: number, H: number): boolean {
  if (rects.length === 0 || !(W > 0 && H > 0)) return false;
  // Cut the area at every rectangle edge; each cell must lie inside some rectangle.
  const cuts = (a: 0 | 1, b: 2 | 3, limit: number) =>
    [...new Set([0, limit, ...rects.flatMap((r) => [r[a], r[b]])])].filter((v) => v >= 0 && v <= limit).sort((p, q) => p - q);
  const xs = cuts(0, 2, W), ys = cuts(1, 3, H);
  for (let i = 0; i + 1 < xs.length; i += 1) {
    for (let j = 0; j + 1 < ys.length; j += 1) {
      const x0 = xs[i]!, y0 = ys[j]!, x1 = xs[i + 1]!, y1 = ys[j + 1]!;
      if (!rects.some((r) => r[0] <= x0 && r[1] <= y0 && r[2] >= x1 && r[3] >= y1)) return false;
    }
  }
  return true;
}

function integerEdges(x: number, y: number, w: number, h: number): Edges | undefined {
  return [x, y, w, h].every(Number.isInteger) ? [x, y, x + w, y + h] : undefined;
}

// A card is drawn at most maxCardSide wide and high; a bigger surface's card would not fill it.
function surfaceEdges({ x, y, w, h, rot }: SurfaceView): Edges | undefined {
  if (rot !== 0 || !(w >= minSurfaceSide && h >= minSurfaceSide && w <= maxCardSide && h <= maxCardSide)) return undefined;
  return integerEdges(x, y, w, h);
}

/** True when the unrotated, pixel-aligned surfaces' cards cover the whole W × H output. */
export function cardsCoverOutput(output: OutputRecord, W: number, H: number): boolean {
  const edges = readOutput(output).screens.map((surface) => surfaceEdges(readSurface(surface)));
  return rectsCover(edges.filter((e) => e !== undefined), W, H);
}

/** True when pixel-aligned outputs cover the whole CW × CH project canvas. */
export function outputsCoverCanvas(state: Pick<State, 'project'>, CW: number, CH: number): boolean {
  const edges = state.project.outputs.map(readOutput).map((o) => integerEdges(o.px, o.py, o.width, o.height));
  return rectsCover(edges.filter((e) => e !== undefined), CW, CH);
}
