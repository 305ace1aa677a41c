// EBU 100% colour bars: eight full-height bars.
import type { Surface } from '../surface';
import { ebuColours } from '../shared';

export function drawEbuBars(s: Surface, W: number, H: number): void {
  const b = W / 8;
  const barW = Math.ceil(b);
  for (let k = 0; k < 8; k++) {
    s.fillStyle = ebuColours[k]!;
    s.fillRect(k * b, 0, barW, H);
  }
}
