import type { Canvas2D } from '../canvas';
import { hexToRgba } from '../colour';
import { sansStack } from '../fonts';

export function drawSafeAreas(s: Canvas2D, W: number, H: number, M: number, fg: string, accent: string): void {
  const frames = [
    { m: 0.035, dash: [0.02 * M, 0.012 * M], colour: hexToRgba(fg, 0.85), label: 'ACTION SAFE 93%' },
    { m: 0.05, dash: [0.008 * M, 0.008 * M], colour: hexToRgba(accent, 0.9), label: 'TITLE SAFE 90%' },
  ];
  for (const { m, dash, colour, label } of frames) {
    s.strokeStyle = colour;
    s.lineWidth = Math.max(1, 0.0012 * M);
    s.setLineDash(dash);
    s.strokeRect(m * W, m * H, W * (1 - 2 * m), H * (1 - 2 * m));
    s.setLineDash([]);

    s.fillStyle = colour;
    s.textAlign = 'left';
    s.textBaseline = 'top';
    s.font = `600 ${0.02 * M}px ${sansStack}`;
    s.fillText(label, m * W + 0.012 * M, m * H + 0.008 * M);
  }
}
