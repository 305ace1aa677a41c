// What each drag does to its record for a pointer at canvas point P. Pure:
// each returns the new values and the caller writes them.
import { roundHalfUp, type Anchor } from '../../render';
import { num, type OutputRecord, type SurfaceRecord } from '../../project';
import { surfaceFootprint, snapOffset, type Point } from './geometry';

/** Smallest surface side a resize leaves. */
export const minResizeSide = 16;

export interface Guides { across: number[]; down: number[]; }

/** The output's edges and centre lines, then every other surface's footprint edges and centre. */
export function surfaceGuides(output: OutputRecord, dragged: SurfaceRecord): Guides {
  const W = num(output.width), H = num(output.height);
  const across = [0, W, W / 2];
  const down = [0, H, H / 2];
  for (const other of output.screens) {
    if (other === dragged) continue;
    const f = surfaceFootprint(other);
    across.push(f.left, f.right, f.cx);
    down.push(f.top, f.bottom, f.cy);
  }
  return { across, down };
}

function clampCentre(c: number, extent: number, limit: number): number {
  if (extent <= limit) return Math.min(Math.max(c, extent / 2), limit - extent / 2);
  return Math.min(Math.max(c, 0), limit);
}

/**
 * The surface's new top-left corner when moved with the grab offset (ox, oy):
 * its footprint snaps by edge or centre onto the guides and stays inside the
 * output (only its centre, when it is larger than the output).
 */
export function moveSurface(output: OutputRecord, surface: SurfaceRecord, p: Point, ox: number, oy: number): { x: number; y: number } {
  const { across, down } = surfaceGuides(output, surface);
  const { fw, fh } = surfaceFootprint(surface);
  const w = num(surface.w), h = num(surface.h);
  let cx = p.x - ox + w / 2;
  let cy = p.y - oy + h / 2;
  cx += snapOffset([cx - fw / 2, cx + fw / 2, cx], across);
  cy += snapOffset([cy - fh / 2, cy + fh / 2, cy], down);
  cx = clampCentre(cx, fw, num(output.width));
  cy = clampCentre(cy, fh, num(output.height));
  return { x: roundHalfUp(cx - w / 2), y: roundHalfUp(cy - h / 2) };
}

/** The surface's new size with its bottom-right corner at P (snapped), at least 16 and within the output. */
export function resizeSurface(output: OutputRecord, surface: SurfaceRecord, p: Point): { w: number; h: number } {
  const { across, down } = surfaceGuides(output, surface);
  const ex = p.x + snapOffset([p.x], across);
  const ey = p.y + snapOffset([p.y], down);
  const x = num(surface.x), y = num(surface.y);
  return {
    w: roundHalfUp(Math.min(Math.max(ex - x, minResizeSide), num(output.width) - x)),
    h: roundHalfUp(Math.min(Math.max(ey - y, minResizeSide), num(output.height) - y)),
  };
}

/** The output's new canvas position: edges snap to the origin and the other outputs' edges; never below 0. */
export function moveOutput(outputs: readonly OutputRecord[], output: OutputRecord, p: Point, ox: number, oy: number): { px: number; py: number } {
  const across = [0];
  const down = [0];
  for (const other of outputs) {
    if (other === output) continue;
    const left = num(other.px), top = num(other.py);
    across.push(left, left + num(other.width));
    down.push(top, top + num(other.height));
  }
  let c = p.x - ox;
  let r = p.y - oy;
  c += snapOffset([c, c + num(output.width)], across);
  r += snapOffset([r, r + num(output.height)], down);
  return { px: roundHalfUp(Math.max(0, c)), py: roundHalfUp(Math.max(0, r)) };
}

function fraction(v: number, extent: number): number {
  return extent > 0 ? Math.min(Math.max(v / extent, 0), 1) : 0;
}

/** An overlay's or element's anchor under the pointer, as fractions of the canvas. */
export function anchorAt(p: Point, width: number, height: number): Anchor {
  return { x: fraction(p.x, width), y: fraction(p.y, height) };
}

/** A card element's anchor under the pointer; the motion bar spans the width, so it keeps x at the centre. */
export function elementAnchor(key: string, p: Point, width: number, height: number): Anchor {
  const anchor = anchorAt(p, width, height);
  return key === 'motion' ? { x: 0.5, y: anchor.y } : anchor;
}
