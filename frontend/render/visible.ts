// The part of a drawing that can reach the pixels of the context's canvas.
// Loops over lines, panels and marks run over this range only, so a record
// stating a huge size costs no more than the pixels its drawing covers.
import type { Canvas2D } from './canvas';

interface Introspectable {
  canvas?: { width: number; height: number } | null;
  getTransform?: () => Pick<DOMMatrix, 'a' | 'b' | 'c' | 'd' | 'e' | 'f'>;
}

/** A box by its edges: x0 ≤ x < x1, y0 ≤ y < y1 (empty when an end is below its start). */
export interface Box { x0: number; y0: number; x1: number; y1: number; }

// Device pixels past the canvas edge that an anti-aliased edge can still tint.
const deviceMargin = 2;

/**
 * The part of (0, 0)–(W, H) of the current user space whose drawing can land
 * on the canvas, widened by `reach` user units for strokes and marks that
 * extend past the point they are placed at. A context that cannot tell its
 * canvas or transform (a recording context, say) gets the whole area.
 */
export function visibleBox(s: Canvas2D, W: number, H: number, reach: number): Box {
  const whole = { x0: 0, y0: 0, x1: W, y1: H };
  const c = s as Canvas2D & Introspectable;
  const canvas = c.canvas;
  if (!canvas || typeof c.getTransform !== 'function') return whole;
  const { a, b, c: cc, d, e, f } = c.getTransform();
  const det = a * d - b * cc;
  if (!Number.isFinite(det) || det === 0) return whole;
  const left = -deviceMargin, top = -deviceMargin;
  const right = canvas.width + deviceMargin, bottom = canvas.height + deviceMargin;
  const xs: number[] = [], ys: number[] = [];
  for (const [px, py] of [[left, top], [right, top], [left, bottom], [right, bottom]] as const) {
    const dx = px - e, dy = py - f;
    xs.push((d * dx - cc * dy) / det);
    ys.push((a * dy - b * dx) / det);
  }
  return {
    x0: Math.max(0, Math.min(...xs) - reach),
    y0: Math.max(0, Math.min(...ys) - reach),
    x1: Math.min(W, Math.max(...xs) + reach),
    y1: Math.min(H, Math.max(...ys) + reach),
  };
}

type PaintState = Partial<Pick<CanvasRenderingContext2D,
  'globalCompositeOperation' | 'filter' | 'shadowBlur' | 'shadowOffsetX' | 'shadowOffsetY' | 'lineCap' | 'lineJoin' | 'miterLimit'>>;

/**
 * True when a shape whose edges lie on whole user units covers whole device
 * pixels only: the transform is at most a whole-pixel translation, and each
 * fill or stroke paints its shape plainly (full opacity, no shadow, filter or
 * other compositing; strokes with butt caps and mitred corners). Then every pixel
 * of such a shape is painted once at full coverage, however the shape is cut
 * into rectangles and lines. A context that cannot tell its transform does
 * not qualify.
 */
export function drawsWholePixels(s: Canvas2D): boolean {
  const c = s as Canvas2D & Introspectable & PaintState;
  if (typeof c.getTransform !== 'function' || s.globalAlpha !== 1) return false;
  if ((c.globalCompositeOperation ?? 'source-over') !== 'source-over' || (c.filter ?? 'none') !== 'none') return false;
  if ((c.shadowBlur ?? 0) !== 0 || (c.shadowOffsetX ?? 0) !== 0 || (c.shadowOffsetY ?? 0) !== 0) return false;
  if ((c.lineCap ?? 'butt') !== 'butt' || (c.lineJoin ?? 'miter') !== 'miter' || (c.miterLimit ?? 10) < 2) return false;
  const m = c.getTransform();
  return m.a === 1 && m.b === 0 && m.c === 0 && m.d === 1 && Number.isInteger(m.e) && Number.isInteger(m.f);
}
