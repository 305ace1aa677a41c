import type { Canvas2D } from '../canvas';
import type { Card } from '../card';
import { hexToRgba } from '../colour';
import { crisp } from '../geometry';
import { visibleBox } from '../visible';

/**
 * Line positions along one axis, outward from the centre c, with their step
 * number k (the centre is k = 0 and is listed once), limited to those within
 * lo…hi. Positions are computed as c ± k·g rather than accumulated, so long
 * runs do not drift.
 */
export function gridPositions(c: number, extent: number, g: number, lo = 0, hi = extent): Array<{ pos: number; k: number }> {
  const out: Array<{ pos: number; k: number }> = [];
  const low = Math.max(0, lo), high = Math.min(extent, hi);
  for (let k = Math.max(0, Math.ceil((c - high) / g)); c - k * g >= low; k++) out.push({ pos: c - k * g, k });
  for (let k = Math.max(1, Math.ceil((low - c) / g)); c + k * g <= high; k++) out.push({ pos: c + k * g, k });
  return out;
}

export function drawGrid(s: Canvas2D, card: Card, W: number, H: number, cx: number, cy: number, fg: string): void {
  const size = Number(card.gridSize);
  const g = Math.max(8, Number.isFinite(size) ? size : 100);
  // Lines are 1 px wide and sit up to a pixel off their position.
  const seen = visibleBox(s, W, H, 2);
  const xs = gridPositions(cx, W, g, seen.x0, seen.x1);
  const ys = gridPositions(cy, H, g, seen.y0, seen.y1);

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
