import type { Canvas2D } from '../canvas';
import type { Anchor } from '../card';
import { fillBarRow } from '../barRow';
import { ebuColours, hexToRgba } from '../colour';
import { pushHitbox } from '../hitboxes';

export function drawColorBars(s: Canvas2D, W: number, H: number, fg: string, anchor: Anchor): void {
  const w = 0.72 * W;
  const h = 0.09 * H;
  const x0 = anchor.x * W - w / 2;
  const y0 = anchor.y * H - h / 2;
  pushHitbox('colorBars', [x0, y0, w, h]);

  const bar = w / ebuColours.length;
  fillBarRow(s, ebuColours, (k) => x0 + k * bar, y0, y0 + h);

  s.strokeStyle = hexToRgba(fg, 0.7);
  s.lineWidth = 1;
  s.strokeRect(x0 + 0.5, y0 + 0.5, w - 1, h - 1);
}
