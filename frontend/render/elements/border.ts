import type { Canvas2D } from '../canvas';

type Point = [number, number];

export function drawBorder(s: Canvas2D, W: number, H: number, cx: number, cy: number, M: number, fg: string): void {
  s.strokeStyle = fg;
  s.lineWidth = 1;
  s.strokeRect(0.5, 0.5, W - 1, H - 1);

  // Edge marks: apex on the inside of the frame at each edge's middle, pointing outward.
  const a = Math.max(6, 0.012 * M);
  const marks: Array<[Point, Point, Point]> = [
    [[cx, 1], [cx - a, 1 + a], [cx + a, 1 + a]],
    [[cx, H - 1], [cx - a, H - 1 - a], [cx + a, H - 1 - a]],
    [[1, cy], [1 + a, cy - a], [1 + a, cy + a]],
    [[W - 1, cy], [W - 1 - a, cy - a], [W - 1 - a, cy + a]],
  ];
  s.fillStyle = fg;
  for (const [[x1, y1], [x2, y2], [x3, y3]] of marks) {
    s.beginPath();
    s.moveTo(x1, y1);
    s.lineTo(x2, y2);
    s.lineTo(x3, y3);
    s.closePath();
    s.fill();
  }
}
