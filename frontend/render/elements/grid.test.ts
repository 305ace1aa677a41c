import { describe, expect, it } from 'vitest';
import { drawGrid } from './grid';
import { makeCard } from '../card';
import { polylines, record } from './testUtil';

function gridLines(W: number, H: number, gridSize: number) {
  const { rc } = record((s) => drawGrid(s, makeCard({ width: W, height: H, gridSize }), W, H, W / 2, H / 2, '#ffffff'));
  const passes = rc.paths.filter((p) => p.op === 'stroke');
  const split = (lines: number[][][]) => ({
    xs: lines.filter(([a, b]) => a![0] === b![0]).map(([a]) => a![0]!).sort((p, q) => p - q),
    ys: lines.filter(([a, b]) => a![1] === b![1]).map(([a]) => a![1]!).sort((p, q) => p - q),
    lines,
  });
  return { passes, minor: split(polylines(passes[0]!.segments)), major: split(polylines(passes[1]!.segments)) };
}

const range = (from: number, to: number, step: number) => Array.from({ length: Math.floor((to - from) / step) + 1 }, (_, i) => from + i * step);

describe('drawGrid', () => {
  it('places the 1920 × 1080 lines on pixel centres, outward from the centre, majors every fifth', () => {
    const { passes, minor, major } = gridLines(1920, 1080, 100);
    expect([...minor.xs, ...major.xs].sort((a, b) => a - b)).toEqual(range(60.5, 1860.5, 100));
    expect(major.xs).toEqual([460.5, 960.5, 1460.5]);
    expect([...minor.ys, ...major.ys].sort((a, b) => a - b)).toEqual(range(40.5, 1040.5, 100));
    expect(major.ys).toEqual([40.5, 540.5, 1040.5]);
    // Minor pass first, each pass one stroked path; lines run across the whole card.
    expect(passes.map((p) => [p.state.strokeStyle, p.state.lineWidth])).toEqual([
      ['rgba(255, 255, 255, 0.22)', 1],
      ['rgba(255, 255, 255, 0.55)', 1],
    ]);
    for (const [a, b] of [...minor.lines, ...major.lines]) {
      expect(a![0] === b![0] ? [a![1], b![1]] : [a![0], b![0]]).toEqual(a![0] === b![0] ? [0, 1080] : [0, 1920]);
    }
  });

  it.each([
    { name: 'gridSize below 8 is drawn at 8', W: 200, H: 100, gridSize: 5, xs: range(4.5, 196.5, 8), majorXs: [20.5, 60.5, 100.5, 140.5, 180.5] },
    { name: 'an odd width rounds the centre line half up', W: 1921, H: 1080, gridSize: 100, xs: range(61.5, 1861.5, 100), majorXs: [461.5, 961.5, 1461.5] },
    { name: 'lines may fall exactly on both edges', W: 200, H: 100, gridSize: 100, xs: [0.5, 100.5, 200.5], majorXs: [100.5] },
    { name: 'an unreadable gridSize falls back to 100', W: 400, H: 100, gridSize: Number.NaN, xs: [0.5, 100.5, 200.5, 300.5, 400.5], majorXs: [200.5] },
  ])('$name', ({ W, H, gridSize, xs, majorXs }) => {
    const { minor, major } = gridLines(W, H, gridSize);
    expect([...minor.xs, ...major.xs].sort((a, b) => a - b)).toEqual(xs);
    expect(major.xs).toEqual(majorXs);
  });
});
