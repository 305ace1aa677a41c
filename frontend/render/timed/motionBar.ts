import type { Canvas2D } from '../canvas';
import type { Anchor, Card } from '../card';
import { hexToRgba } from '../colour';
import { pushHitbox } from '../hitboxes';

/** Full-width bar with a marker that crosses it once per loop. */
export function drawMotionBar(s: Canvas2D, card: Card, W: number, H: number, M: number, t: number, fg: string, accent: string, anchor: Anchor): void {
  const d = 0.042 * H;
  const y0 = anchor.y * H - d / 2;
  pushHitbox('motion', [0, y0, W, d]);

  s.strokeStyle = hexToRgba(fg, 0.3);
  s.lineWidth = 1;
  s.strokeRect(0.5, y0 + 0.5, W - 1, d - 1);

  const p = t / card.duration;
  const mw = Math.max(4, 0.012 * M);
  s.fillStyle = accent;
  s.fillRect(p * W - mw / 2, y0, mw, d);
}
