import { describe, expect, it } from 'vitest';
import { drawBorder } from './border';
import { polylines, rects, record } from './testUtil';

describe('drawBorder', () => {
  it.each([
    { W: 1920, H: 1080, a: 12.96 },
    { W: 320, H: 240, a: 6 },
    { W: 1081, H: 1921, a: 12.972 },
  ])('$W × $H: outer ring and four edge marks of size $a', ({ W, H, a }) => {
    const cx = W / 2, cy = H / 2;
    const { rc } = record((s) => drawBorder(s, W, H, cx, cy, Math.min(W, H), '#ff8000'));
    expect(rects(rc, 'strokeRect').map((r) => [r.state.strokeStyle, r.state.lineWidth, ...r.box])).toEqual([['#ff8000', 1, 0.5, 0.5, W - 1, H - 1]]);
    const marks = rc.paths.filter((p) => p.op === 'fill');
    for (const m of marks) {
      expect(m.state.fillStyle).toBe('#ff8000');
      expect(m.segments.at(-1)!.op).toBe('closePath');
    }
    const round = (v: number) => Math.round(v * 1e6) / 1e6;
    expect(marks.map((m) => polylines(m.segments)[0])).toEqual([
      [[cx, 1], [cx - a, 1 + a], [cx + a, 1 + a]],
      [[cx, H - 1], [cx - a, H - 1 - a], [cx + a, H - 1 - a]],
      [[1, cy], [1 + a, cy - a], [1 + a, cy + a]],
      [[W - 1, cy], [W - 1 - a, cy - a], [W - 1 - a, cy + a]],
    ].map((tri) => tri.map((pt) => pt.map(round))));
  });
});
