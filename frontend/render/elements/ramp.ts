import type { Surface } from '../surface';
import type { Anchor } from '../card';
import { hexToRgba, pushHitbox, roundHalfUp } from '../shared';
import { fillBlockRow } from './blockRow';

/** The sixteen step greys, black to white: round(k·255/15) = 17·k. */
const stepColours = Array.from({ length: 16 }, (_, k) => {
  const v = roundHalfUp((k * 255) / 15);
  return `rgb(${v}, ${v}, ${v})`;
});

export function drawRamp(s: Surface, W: number, H: number, fg: string, anchor: Anchor): void {
  const w = 0.72 * W;
  const hs = 0.05 * H;
  const hg = 0.035 * H;
  const x0 = anchor.x * W - w / 2;
  const y0 = anchor.y * H - (hs + hg) / 2;
  pushHitbox('ramp', [x0, y0, w, hs + hg]);

  // The steps run on under the gradient row drawn next (two pixels, as the
  // blocks of a row do), so no background shows where the two rows meet.
  fillBlockRow(s, stepColours, x0, y0, w / stepColours.length, hs + Math.min(2, hg));

  const gradient = s.createLinearGradient(x0, 0, x0 + w, 0);
  gradient.addColorStop(0, '#000000');
  gradient.addColorStop(1, '#ffffff');
  s.fillStyle = gradient;
  s.fillRect(x0, y0 + hs, w, hg);

  s.strokeStyle = hexToRgba(fg, 0.7);
  s.lineWidth = 1;
  s.strokeRect(x0 + 0.5, y0 + 0.5, w - 1, hs + hg - 1);
}
