// EBU 100% colour bars: eight full-height bars.
import type { Surface } from '../surface';
import { ebuColours, fillBlock } from '../shared';

export function drawEbuBars(s: Surface, W: number, H: number): void {
  const b = W / 8;
  for (let k = 0; k < 8; k++) fillBlock(s, ebuColours[k]!, k * b, 0, (k + 1) * b, H);
}
