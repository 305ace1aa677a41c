// EBU 100% colour bars: eight full-height bars.
import type { Canvas2D } from '../canvas';
import { fillBarRow } from '../barRow';
import { ebuColours } from '../colour';

export function drawEbuBars(s: Canvas2D, W: number, H: number): void {
  fillBarRow(s, ebuColours, (i) => (i * W) / 8, 0, H);
}
