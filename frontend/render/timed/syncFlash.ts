import type { Canvas2D } from '../canvas';
import type { Card } from '../card';
import { framePosition } from './frameClock';

/** The white band on the first frame of every second (gate included). */
export function drawSyncFlash(s: Canvas2D, card: Card, W: number, H: number, t: number): void {
  if (framePosition(t, card.fps).frame !== 0) return;
  s.fillStyle = '#ffffff';
  s.fillRect(0, 0, W, 0.04 * H);
}
