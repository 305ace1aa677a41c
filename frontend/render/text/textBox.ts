import type { Canvas2D } from '../canvas';
import type { Bbox } from '../card';
import { hexToRgba } from '../colour';

/** Centred lines of text on a filled, outlined box; returns the box. */
export function drawTextBox(s: Canvas2D, lines: readonly string[], cx: number, cy: number, font: string, lineHeight: number, fg: string, bgc: string, M: number): Bbox {
  s.font = font;
  s.textAlign = 'center';
  s.textBaseline = 'middle';
  const tw = widestLine(s, lines);
  const th = lines.length * lineHeight;
  const px = 0.018 * M;
  const py = 0.012 * M;
  const box: Bbox = [cx - tw / 2 - px, cy - th / 2 - py, tw + 2 * px, th + 2 * py];

  s.fillStyle = bgc;
  s.fillRect(...box);
  s.strokeStyle = hexToRgba(fg, 0.5);
  s.lineWidth = 1;
  s.strokeRect(box[0] + 0.5, box[1] + 0.5, box[2] - 1, box[3] - 1);

  s.fillStyle = fg;
  const n = lines.length;
  lines.forEach((line, i) => s.fillText(line, cx, cy + (i - (n - 1) / 2) * lineHeight));
  return box;
}

/** Width of the widest line in the surface's current font. */
export function widestLine(s: Pick<Canvas2D, 'measureText'>, lines: readonly string[]): number {
  let widest = 0;
  for (const line of lines) widest = Math.max(widest, s.measureText(line).width);
  return widest;
}
