import { describe, expect, it } from 'vitest';
import { RecordingContext, type PathSegment } from '../testing/recordingContext';
import { fillChessboard, fillCorners, fillFrames, type PanelBlock } from './ledStripes';

// Which pixels each stripe fill covers, worked out from the recorded paths
// (pixel centres against their rectangles, with the path's fill rule), must
// be exactly the pixels the panel-by-panel drawing paints.

const inside = (rects: PathSegment[], x: number, y: number): number =>
  rects.filter(({ args: [rx, ry, rw, rh] }) => x + 0.5 > rx! && x + 0.5 < rx! + rw! && y + 0.5 > ry! && y + 0.5 < ry! + rh!).length;

const blocks: Array<[string, PanelBlock]> = [
  ['8 px panels from the origin', { pw: 8, ph: 8, c0: 0, c1: 5, r0: 0, r1: 4 }],
  ['9 × 13 px panels from an odd column and row', { pw: 9, ph: 13, c0: 3, c1: 8, r0: 1, r1: 4 }],
  ['11 × 8 px panels from an even column, odd row', { pw: 11, ph: 8, c0: 2, c1: 5, r0: 7, r1: 12 }],
  ['one panel', { pw: 10, ph: 10, c0: 1, c1: 2, r0: 0, r1: 1 }],
];

/** Every pixel of the area round the block, with the panel (column, row) it belongs to, if any. */
function* pixels(b: PanelBlock): Generator<{ x: number; y: number; c: number; r: number; inBlock: boolean }> {
  for (let y = b.r0 * b.ph - 3; y < b.r1 * b.ph + 3; y++) {
    for (let x = b.c0 * b.pw - 3; x < b.c1 * b.pw + 3; x++) {
      const c = Math.floor(x / b.pw), r = Math.floor(y / b.ph);
      yield { x, y, c, r, inBlock: c >= b.c0 && c < b.c1 && r >= b.r0 && r < b.r1 };
    }
  }
}

describe('LED stripes', () => {
  it.each(blocks)('chessboard, %s: A where column + row is even, B where odd, once each', (_name, b) => {
    const rc = new RecordingContext();
    fillChessboard(rc.asCanvas2D(), b, '#aaaaaa', '#bbbbbb');
    const fills = rc.paths.filter((p) => p.op === 'fill');
    expect(fills.map((p) => [p.state.fillStyle, p.rule])).toEqual([['#aaaaaa', 'evenodd'], ['#bbbbbb', 'evenodd']]);
    for (const { x, y, c, r, inBlock } of pixels(b)) {
      const painted = fills.filter((p) => inside(p.segments, x, y) % 2 === 1).map((p) => p.state.fillStyle);
      const expected = !inBlock ? [] : (c + r) % 2 === 0 ? ['#aaaaaa'] : ['#bbbbbb'];
      expect(painted, `pixel ${x}, ${y}`).toEqual(expected);
    }
  });

  it.each(blocks)('frames, %s: each panel\'s outermost pixels, once each', (_name, b) => {
    const rc = new RecordingContext();
    fillFrames(rc.asCanvas2D(), b);
    const [fill] = rc.paths;
    expect(rc.paths.map((p) => [p.op, p.rule])).toEqual([['fill', undefined]]);
    for (const { x, y, c, r, inBlock } of pixels(b)) {
      const u = x - c * b.pw, v = y - r * b.ph;
      const frame = inBlock && (u === 0 || u === b.pw - 1 || v === 0 || v === b.ph - 1);
      // Non-zero: a pixel under crossing stripes is still painted once.
      expect(inside(fill!.segments, x, y) > 0, `pixel ${x}, ${y}`).toBe(frame);
    }
  });

  it.each(blocks)('corner pixels, %s: the 2 × 2 squares at each panel\'s corners and nothing else', (_name, b) => {
    const rc = new RecordingContext();
    fillCorners(rc.asCanvas2D(), b);
    const clip = rc.paths.find((p) => p.op === 'clip')!;
    const fill = rc.paths.find((p) => p.op === 'fill')!;
    expect(rc.depth).toBe(0);
    for (const { x, y, c, r, inBlock } of pixels(b)) {
      const u = x - c * b.pw, v = y - r * b.ph;
      const corner = inBlock && (u < 2 || u >= b.pw - 2) && (v < 2 || v >= b.ph - 2);
      const painted = inside(clip.segments, x, y) > 0 && inside(fill.segments, x, y) > 0;
      expect(painted, `pixel ${x}, ${y}`).toBe(corner);
    }
  });
});
