// Geometry of the preview: hit tests, snapping, surface footprints and the
// mapping from pointer positions to drawing pixels.
import type { Bbox } from '../../render';
import { num, type SurfaceRecord } from '../../project';

/** How close (in drawing pixels) an edge or centre must come to a guide to jump onto it. */
export const snapDistance = 12;

export interface Point { x: number; y: number; }

/** Edges included; an absent box contains nothing. */
export function insideBox(box: Bbox | null | undefined, p: Point): boolean {
  if (!box) return false;
  const [l, t, w, h] = box;
  return l <= p.x && p.x <= l + w && t <= p.y && p.y <= t + h;
}

/**
 * The correction that brings the nearest point onto a guide within the snap
 * distance, or 0. Ties go to the earlier point, then to the earlier guide.
 */
export function snapOffset(points: readonly number[], guides: readonly number[]): number {
  let kept: number | undefined;
  for (const point of points) {
    for (const guide of guides) {
      const d = guide - point;
      if (Math.abs(d) <= snapDistance && (kept === undefined || Math.abs(d) < Math.abs(kept))) kept = d;
    }
  }
  return kept ?? 0;
}

export interface Footprint {
  /** Width and height of the rotated rectangle's upright bounding box. */
  fw: number;
  fh: number;
  cx: number;
  cy: number;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** The upright box around a surface's rotated rectangle (the same box as its move hit box). */
export function surfaceFootprint(surface: Pick<SurfaceRecord, 'x' | 'y' | 'w' | 'h' | 'rot'>): Footprint {
  const w = num(surface.w), h = num(surface.h);
  const theta = (num(surface.rot) * Math.PI) / 180;
  const c = Math.abs(Math.cos(theta)), s = Math.abs(Math.sin(theta));
  const fw = w * c + h * s;
  const fh = w * s + h * c;
  const cx = num(surface.x) + w / 2, cy = num(surface.y) + h / 2;
  return { fw, fh, cx, cy, left: cx - fw / 2, right: cx + fw / 2, top: cy - fh / 2, bottom: cy + fh / 2 };
}

/** The displayed rectangle of the canvas element and its drawing size. */
export interface CanvasFrame {
  left: number;
  top: number;
  displayWidth: number;
  displayHeight: number;
  width: number;
  height: number;
}

/** Client (pointer) coordinates to drawing pixels of the canvas. */
export function toCanvasPoint(clientX: number, clientY: number, frame: CanvasFrame): Point {
  // A canvas that is not laid out (display size 0) maps everything onto its origin.
  const sx = frame.displayWidth > 0 ? frame.width / frame.displayWidth : 0;
  const sy = frame.displayHeight > 0 ? frame.height / frame.displayHeight : 0;
  return { x: (clientX - frame.left) * sx, y: (clientY - frame.top) * sy };
}
