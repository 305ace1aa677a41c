import type { Canvas2D } from '../canvas';
import type { Card } from '../card';
import { hexToRgba } from '../colour';
import { crisp } from '../geometry';

/**
 * Line positions along one axis, outward from the centre c, with their step
 * number k (the centre is k = 0 and is listed once). Positions are computed
 * as c ± k·g rather than accumulated, so long runs do not drift.
 */
export function gridPositions(c: number, extent: number, g: number): Array<{ pos: number; k: number }> {
  const out: Array<{ pos: number; k: number }> = [];
  for (let k = 0; c - k * g >= 0; k++) out.push({ pos: c - k * g, k });
  for (let k = 1; c + k * g <= extent; k++) out.push({ pos: c + k * g, k });
  return out;
}

export function drawGrid(s: Canvas2D, card: Card, W: number, H: number, cx: number, cy: number, fg: string): void {
  const size = Number(card.gridSize);
  const g = Math.max(8, Number.isFinite(size) ? size : 100);
  const xs = gridPositions(cx, W, g);
  const ys = gridPositions(cy, H, g);

  s.lineWidth = 1;
  // Minor lines first, then major lines over them; each pass is one path so
  // crossings within a pass are not darkened.
  for (const major of [false, true]) {
    s.beginPath();
    for (const { pos, k } of xs) {
      if ((k % 5 === 0) !== major) continue;
      const X = crisp(pos);
      s.moveTo(X, 0);
      s.lineTo(X, H);
    }
    for (const { pos, k } of ys) {
      if ((k % 5 === 0) !== major) continue;
      const Y = crisp(pos);
      s.moveTo(0, Y);
      s.lineTo(W, Y);
    }
    s.strokeStyle = hexToRgba(fg, major ? 0.55 : 0.22);
    s.stroke();
  }
}
