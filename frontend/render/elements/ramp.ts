import type { Canvas2D } from '../canvas';
import type { Anchor } from '../card';
import { fillBarRow } from '../barRow';
import { hexToRgba } from '../colour';
import { roundHalfUp } from '../geometry';
import { pushHitbox } from '../hitboxes';

/** The sixteen step greys, black to white: round(k·255/15) = 17·k. */
const stepColours = Array.from({ length: 16 }, (_, k) => {
  const v = roundHalfUp((k * 255) / 15);
  return `rgb(${v}, ${v}, ${v})`;
});

export function drawRamp(s: Canvas2D, W: number, H: number, fg: string, anchor: Anchor): void {
  const w = 0.72 * W;
  const hs = 0.05 * H;
  const hg = 0.035 * H;
  const x0 = anchor.x * W - w / 2;
  const y0 = anchor.y * H - (hs + hg) / 2;
  pushHitbox('ramp', [x0, y0, w, hs + hg]);

  // The gradient row is drawn over the steps' bottom edge: the steps may run
  // on under it, so no background shows where the two rows meet.
  const step = w / stepColours.length;
  fillBarRow(s, stepColours, (k) => x0 + k * step, y0, y0 + hs, y0 + hs + hg);

  const gradient = s.createLinearGradient(x0, 0, x0 + w, 0);
  gradient.addColorStop(0, '#000000');
  gradient.addColorStop(1, '#ffffff');
  s.fillStyle = gradient;
  s.fillRect(x0, y0 + hs, w, hg);

  s.strokeStyle = hexToRgba(fg, 0.7);
  s.lineWidth = 1;
  s.strokeRect(x0 + 0.5, y0 + 0.5, w - 1, hs + hg - 1);
}
