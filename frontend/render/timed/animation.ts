import type { Canvas2D } from '../canvas';
import type { Card } from '../card';
import { hexToRgba } from '../colour';
import { triangleWave } from '../geometry';

/** The three fields an animation reads; a card or an output-derived record serves. */
export type AnimationSpec = Pick<Card, 'animation' | 'animAngle' | 'duration'>;

/**
 * Swipe direction in radians: the stored angle in degrees (text or number),
 * or the top-left to bottom-right diagonal when it is empty or unreadable.
 */
export function swipeAngle(animAngle: unknown, W: number, H: number): number {
  const text = typeof animAngle === 'number' ? String(animAngle) : typeof animAngle === 'string' ? animAngle.trim() : '';
  const degrees = text === '' ? NaN : Number(text);
  return Number.isFinite(degrees) ? (degrees * Math.PI) / 180 : Math.atan2(H, W);
}

/** Draws the animation of `spec` over (0, 0)–(W, H) at loop time t in [0, duration). */
export function drawAnimation(s: Canvas2D, spec: AnimationSpec, W: number, H: number, M: number, t: number, fg: string, accent: string): void {
  // A loop length that is not a positive number (a hand-edited file) has no progress to show.
  const duration = Number(spec.duration);
  if (!(duration > 0) || !Number.isFinite(duration)) return;
  const p = t / duration;
  switch (spec.animation) {
    case 'swipe': return drawSwipe(s, swipeAngle(spec.animAngle, W, H), W, H, M, p, accent);
    case 'vsweep': return drawVerticalSweep(s, W, H, M, p, accent);
    case 'bounce': return drawBounce(s, W, H, M, p, fg, accent);
    case 'perimeter': return drawPerimeter(s, W, H, M, p, fg, accent);
    default: return;
  }
}

function drawSwipe(s: Canvas2D, theta: number, W: number, H: number, M: number, p: number, accent: string): void {
  const span = Math.abs(W * Math.cos(theta)) + Math.abs(H * Math.sin(theta));
  const hh = Math.hypot(W, H) / 2 + 4;
  const dl = 0.35 * M;
  s.save();
  s.translate(W / 2, H / 2);
  s.rotate(theta);
  const e = -span / 2 + p * (span + dl);
  const trail = s.createLinearGradient(e - dl, 0, e, 0);
  trail.addColorStop(0, hexToRgba(accent, 0));
  trail.addColorStop(1, hexToRgba(accent, 0.55));
  s.fillStyle = trail;
  s.fillRect(e - dl, -hh, dl, 2 * hh);
  s.fillStyle = accent;
  s.fillRect(e, -hh, Math.max(2, 0.004 * M), 2 * hh);
  s.restore();
}

function drawVerticalSweep(s: Canvas2D, W: number, H: number, M: number, p: number, accent: string): void {
  const dl = 0.25 * M;
  const y = p * (H + dl);
  const trail = s.createLinearGradient(0, y - dl, 0, y);
  trail.addColorStop(0, hexToRgba(accent, 0));
  trail.addColorStop(1, hexToRgba(accent, 0.55));
  s.fillStyle = trail;
  s.fillRect(0, y - dl, W, dl);
  s.fillStyle = accent;
  s.fillRect(0, y, W, Math.max(2, 0.004 * M));
}

function drawBounce(s: Canvas2D, W: number, H: number, M: number, p: number, fg: string, accent: string): void {
  const b = 0.09 * M;
  const x = (W - b) * triangleWave(3 * p);
  const y = (H - b) * triangleWave(2 * p);
  s.fillStyle = accent;
  s.fillRect(x, y, b, b);
  s.strokeStyle = fg;
  s.lineWidth = Math.max(2, 0.002 * M);
  s.strokeRect(x, y, b, b);
}

/** The point at distance q clockwise round the edge from the top-left corner. */
export function perimeterPoint(q: number, W: number, H: number): [number, number] {
  if (q < W) return [q, 0];
  if (q < W + H) return [W, q - W];
  if (q < 2 * W + H) return [W - (q - W - H), H];
  return [0, H - (q - 2 * W - H)];
}

function drawPerimeter(s: Canvas2D, W: number, H: number, M: number, p: number, fg: string, accent: string): void {
  const b = 0.05 * M;
  const [x, y] = perimeterPoint(p * 2 * (W + H), W, H);
  const bx = Math.min(Math.max(x - b / 2, 0), W - b);
  const by = Math.min(Math.max(y - b / 2, 0), H - b);
  s.fillStyle = accent;
  s.fillRect(bx, by, b, b);
  s.fillStyle = fg;
  s.fillRect(bx + 0.35 * b, by + 0.35 * b, 0.3 * b, 0.3 * b);
}
