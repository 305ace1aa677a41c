import type { Canvas2D } from '../canvas';
import { cornerCentres } from './circles';

const sectors = 48;

export function drawFocusStars(s: Canvas2D, W: number, H: number, M: number, fg: string, bgc: string): void {
  const R = 0.1 * M;
  const step = (2 * Math.PI) / sectors;
  for (const [x, y] of cornerCentres(W, H, M)) {
    s.fillStyle = bgc;
    s.beginPath();
    s.arc(x, y, R, 0, 2 * Math.PI);
    s.fill();
    // Every other sector in fg, starting at angle 0 and turning clockwise.
    s.fillStyle = fg;
    for (let k = 0; k < sectors; k += 2) {
      s.beginPath();
      s.moveTo(x, y);
      s.arc(x, y, R, k * step, (k + 1) * step);
      s.closePath();
      s.fill();
    }
  }
}
