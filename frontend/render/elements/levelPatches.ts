import type { Canvas2D } from '../canvas';
import type { Anchor, AnchorKey } from '../card';
import { fillBarRow } from '../barRow';
import { hexToRgba } from '../colour';
import { sansStack } from '../fonts';
import { pushHitbox } from '../hitboxes';

export function drawLevelPatches(s: Canvas2D, W: number, H: number, M: number, fg: string, key: AnchorKey, colours: readonly [string, string, string], label: string, anchor: Anchor): void {
  const ph = 0.045 * H;
  const pw = 0.06 * M;
  const x0 = anchor.x * W - (3 * pw) / 2;
  const y0 = anchor.y * H - ph / 2;
  pushHitbox(key, [x0, y0, 3 * pw, ph]);

  fillBarRow(s, colours, (k) => x0 + k * pw, y0, y0 + ph);

  const ink = hexToRgba(fg, 0.8);
  s.strokeStyle = ink;
  s.lineWidth = 1;
  s.strokeRect(x0 + 0.5, y0 + 0.5, 3 * pw - 1, ph - 1);

  s.fillStyle = ink;
  s.textAlign = 'center';
  s.textBaseline = 'top';
  s.font = `600 ${0.018 * M}px ${sansStack}`;
  s.fillText(label, x0 + 1.5 * pw, y0 + ph + 0.008 * M);
}
