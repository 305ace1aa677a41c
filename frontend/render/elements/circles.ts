import type { Canvas2D } from '../canvas';
import { hexToRgba } from '../colour';
import { crisp } from '../geometry';

/** Centres of the four corner circles (and focus stars), clockwise from top-left. */
export function cornerCentres(W: number, H: number, M: number): Array<[number, number]> {
  const i = 0.16 * M;
  return [[i, i], [W - i, i], [W - i, H - i], [i, H - i]];
}

export function drawCircles(s: Canvas2D, W: number, H: number, cx: number, cy: number, M: number, fg: string, showFocusStars: boolean): void {
  s.strokeStyle = fg;
  s.lineWidth = Math.max(2, 0.002 * M);
  s.beginPath();
  s.arc(cx, cy, 0.45 * M, 0, 2 * Math.PI);
  s.stroke();

  const r = 0.11 * M;
  for (const [x, y] of cornerCentres(W, H, M)) {
    s.beginPath();
    s.arc(x, y, r, 0, 2 * Math.PI);
    s.stroke();
    // Focus stars replace the crosses inside the corner circles.
    if (!showFocusStars) {
      s.beginPath();
      s.moveTo(x - r, y);
      s.lineTo(x + r, y);
      s.moveTo(x, y - r);
      s.lineTo(x, y + r);
      s.stroke();
    }
  }

  s.strokeStyle = hexToRgba(fg, 0.9);
  s.lineWidth = 1;
  s.beginPath();
  const X = crisp(cx);
  const Y = crisp(cy);
  s.moveTo(X, 0);
  s.lineTo(X, H);
  s.moveTo(0, Y);
  s.lineTo(W, Y);
  s.stroke();

  s.fillStyle = fg;
  s.beginPath();
  s.arc(cx, cy, Math.max(2, 0.004 * M), 0, 2 * Math.PI);
  s.fill();
}
