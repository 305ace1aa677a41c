// EBU 100% colour bars: eight full-height bars.
import type { Surface } from '../surface';
import { ebuColours, fillBlock } from '../shared';

export function drawEbuBars(s: Surface, W: number, H: number): void {
  for (let k = 0; k < 8; k++) {
    fillBlock(s, ebuColours[k]!, (k * W) / 8, W / 8, 0, H, k < 7 ? ((k + 1) * W) / 8 : undefined);
  }
}
