// EBU 100% colour bars: eight full-height bars.
import type { Surface } from '../surface';
import { ebuColours, fillBarRow } from '../shared';

export function drawEbuBars(s: Surface, W: number, H: number): void {
  fillBarRow(s, ebuColours, (i) => (i * W) / 8, 0, H);
}
