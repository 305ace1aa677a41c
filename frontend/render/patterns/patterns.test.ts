import { describe, expect, it } from 'vitest';
import { RecordingContext, type PathSegment } from '../testing/recordingContext';
import { makeCard, type Card } from '../card';
import { drawSmpteBars } from './smpteBars';
import { drawEbuBars } from './ebuBars';
import { drawLedMap } from './ledMap';
import { ebuColours, monoStack } from '../shared';

const r6 = (v: number) => Math.round(v * 1e6) / 1e6;

/** Each fillRect as { rect, colour }. */
function filled(ctx: RecordingContext) {
  return ctx.ops('fillRect').map((c) => ({ rect: c.args as number[], colour: c.state.fillStyle }));
}

/** The rect() subpaths of every stroked or filled path, with the path's style. */
function pathRects(ctx: RecordingContext, op: 'fill' | 'stroke') {
  return ctx.paths
    .filter((p) => p.op === op)
    .flatMap((p) => p.segments.filter((s: PathSegment) => s.op === 'rect').map((s) => ({
      rect: s.args.map(r6), style: op === 'fill' ? p.state.fillStyle : p.state.strokeStyle, width: p.state.lineWidth,
    })));
}

/** Each block's exact start and its right/bottom edge. */
const edges = (fills: ReturnType<typeof filled>) => fills.map(({ rect: [x, y, w, h], colour }) => ({
  x: x!, y: y!, right: r6(x! + w!), bottom: r6(y! + h!), colour,
}));

describe('SMPTE bars', () => {
  it('lays out the three rows on 1920 × 1080: exact starts, widths rounded up, row edges on whole pixels', () => {
    const ctx = new RecordingContext();
    drawSmpteBars(ctx.asSurface(), 1920, 1080);
    const blocks = filled(ctx).map(({ rect, colour }) => [...rect.map(r6), colour]);
    const b = 1920 / 7;
    const main = ['#bfbfbf', '#bfbf00', '#00bfbf', '#00bf00', '#bf00bf', '#bf0000', '#0000bf'];
    const middle = ['#0000bf', '#000000', '#bf00bf', '#000000', '#00bfbf', '#000000', '#bfbfbf'];
    // Bar 3 ends at 1097.857 inside pixel 1097, where bar 4 starts (1097.143):
    // it runs on to 1098 so no background is left in that pixel.
    const widths = [275, 275, 275, 275.142857, 275, 275, 275];
    // Row 1 is 723.6 tall, drawn down to 724 (row 2 goes over it); row 2 runs from 723.6 to 810.
    expect(blocks.slice(0, 7)).toEqual(main.map((colour, k) => [r6(k * b), 0, widths[k], 724, colour]));
    expect(blocks.slice(7, 14)).toEqual(middle.map((colour, k) => [r6(k * b), 723.6, widths[k], 86.4, colour]));
    expect(blocks.slice(14)).toEqual([
      [0, 810, 343, 270, '#00214c'],
      [342.857143, 810, 343.142857, 270, '#ffffff'],
      [685.714286, 810, 343.285714, 270, '#32006a'],
      [1028.571429, 810, 343.428571, 270, '#000000'],
      // The narrow patches, 91.43 wide each, drawn 92 (the middle one on to 1555).
      [1371.428571, 810, 92, 270, '#000000'],
      [1462.857143, 810, 92.142857, 270, '#050505'],
      [1554.285714, 810, 92, 270, '#0a0a0a'],
      [1645.714286, 810, 275, 270, '#000000'],
    ]);
  });

  it('draws every bar exactly 200 wide on a 1400-wide card', () => {
    const ctx = new RecordingContext();
    drawSmpteBars(ctx.asSurface(), 1400, 700);
    const rows12 = filled(ctx).slice(0, 14);
    expect(rows12.map((f) => f.rect[0])).toEqual([0, 200, 400, 600, 800, 1000, 1200, 0, 200, 400, 600, 800, 1000, 1200]);
    expect(rows12.every((f) => f.rect[2] === 200)).toBe(true);
  });

  it.each([[1920, 1080], [1921, 1081], [1407, 792], [333, 17], [1932, 1500], [1366, 768]])(
    'covers the card with no pixel left to the background (%i × %i)', (W, H) => {
      const ctx = new RecordingContext();
      drawSmpteBars(ctx.asSurface(), W, H);
      const blocks = edges(filled(ctx));
      const rows = [blocks.slice(0, 7), blocks.slice(7, 14), blocks.slice(14)];
      const widths = [[...Array(7)].map(() => W / 7), [...Array(7)].map(() => W / 7), [15, 15, 15, 15, 4, 4, 4, 12].map((u) => (u * W) / 84)];
      rows.forEach((row, r) => {
        row.forEach((block, k) => {
          // At least the bar's width rounded up, and less than a pixel more than it.
          const drawn = block.right - block.x;
          expect(drawn).toBeGreaterThanOrEqual(Math.ceil(r6(widths[r]![k]!)) - 1e-6);
          expect(drawn - widths[r]![k]!).toBeLessThan(1 + 1e-6);
          const next = row[k + 1];
          // The pixel the next block starts in is wholly covered before that block goes over it.
          if (next) expect(block.right).toBeGreaterThanOrEqual(Math.ceil(next.x));
        });
        expect(row[0]!.x).toBe(0);
        expect(row.at(-1)!.right).toBeGreaterThanOrEqual(W);
      });
      for (let r = 1; r < 3; r++) expect(rows[r - 1]![0]!.bottom).toBe(Math.ceil(rows[r]![0]!.y));
      expect(rows[2]![0]!.bottom).toBe(H);
    });
});

describe('EBU bars', () => {
  it('draws the eight 100% colours at multiples of W/8, full height', () => {
    const ctx = new RecordingContext();
    drawEbuBars(ctx.asSurface(), 1920, 1080);
    expect(filled(ctx)).toEqual(ebuColours.map((colour, k) => ({ rect: [240 * k, 0, 240, 1080], colour })));
  });

  it('draws fractional bars their width rounded up, or on to the pixel the next bar starts in', () => {
    const ctx = new RecordingContext();
    drawEbuBars(ctx.asSurface(), 1366, 768);
    // W/8 = 170.75: bar 1 ends at 341.75 inside pixel 341, where bar 2 starts (341.5).
    expect(filled(ctx).map((f) => [f.rect[0], f.rect[2]])).toEqual([
      [0, 171], [170.75, 171.25], [341.5, 171.5], [512.25, 171], [683, 171], [853.75, 171.25], [1024.5, 171.5], [1195.25, 171],
    ]);
  });
});

describe('LED panel map', () => {
  function led(overrides: Partial<Card>) {
    const ctx = new RecordingContext();
    drawLedMap(ctx.asSurface(), makeCard({ pattern: 'led', ...overrides }), '#ffffff', '#00e08a');
    return ctx;
  }

  it('draws the default 15 × 8 map as a chessboard covering 1920 × 1024 of a 1080-high card', () => {
    const ctx = led({ width: 1920, height: 1080 });
    const panels = filled(ctx).filter((f) => f.rect[2] === 128);
    expect(panels).toHaveLength(120);
    const colourAt = (x: number, y: number) => panels.find((p) => p.rect[0] === x && p.rect[1] === y)?.colour;
    expect(colourAt(0, 0)).toBe('#0d0d0d');
    expect(colourAt(128, 0)).toBe('#212121');
    expect(colourAt(128, 128)).toBe('#0d0d0d');
    expect(colourAt(1792, 896)).toBe('#212121');
    expect(Math.max(...panels.map((p) => p.rect[1]! + p.rect[3]!))).toBe(1024);
    // Panel frames on the outermost pixels, then the whole-map frame in solid fg.
    const frames = pathRects(ctx, 'stroke');
    expect(frames).toHaveLength(120);
    expect(frames[0]).toEqual({ rect: [0.5, 0.5, 127, 127], style: 'rgba(255, 255, 255, 0.7)', width: 1 });
    const last = ctx.ops('strokeRect').at(-1)!;
    expect(last.args).toEqual([0.5, 0.5, 1919, 1023]);
    expect(last.state.strokeStyle).toBe('#ffffff');
    expect(last.state.lineWidth).toBe(1);
  });

  it('labels each panel with column-row and a running number along the rows', () => {
    const ctx = led({});
    const texts = ctx.ops('fillText');
    const label = texts.find((c) => c.args[0] === '3-2')!;
    expect(label.args).toEqual(['3-2', 320, 192 - 0.16 * 128]);
    expect(label.state).toMatchObject({ font: `700 25.6px ${monoStack}`, textAlign: 'center', textBaseline: 'middle', fillStyle: '#ffffff' });
    const numbers = texts.filter((c) => c.state.textBaseline === 'top');
    expect(numbers[0]!.args).toEqual(['1', 6.4, 5.12]);
    expect(numbers.at(-1)!.args).toEqual(['120', 1792 + 6.4, 896 + 5.12]);
    expect(numbers[0]!.state).toMatchObject({ font: `500 12.8px ${monoStack}`, textAlign: 'left', fillStyle: 'rgba(255, 255, 255, 0.6)' });
    expect(texts.filter((c) => c.args[0] === '15-8')).toHaveLength(1);
  });

  it('draws the centre cross as one path at 0.1·s and the accent corner squares over the frames', () => {
    const ctx = led({ panelsX: 1, panelsY: 1, panelW: 256, panelH: 64 });
    const cross = ctx.paths.find((p) => p.op === 'stroke' && p.segments.some((s) => s.op === 'moveTo'))!;
    expect(cross.segments.map((s) => s.args.map(r6))).toEqual([[121.6, 32], [134.4, 32], [128, 25.6], [128, 38.4]]);
    expect(cross.state.strokeStyle).toBe('rgba(255, 255, 255, 0.45)');
    // s = 64: labels 12.8 px and 6.4 px.
    expect(ctx.ops('set:font').map((c) => c.args[0])).toEqual([`700 12.8px ${monoStack}`, `500 6.4px ${monoStack}`]);
    const corners = pathRects(ctx, 'fill');
    expect(corners.map((c) => c.rect)).toEqual([[0, 0, 2, 2], [254, 0, 2, 2], [0, 62, 2, 2], [254, 62, 2, 2]]);
    expect(corners[0]!.style).toBe('#00e08a');
    const order = ctx.calls.map((c) => c.op);
    expect(order.lastIndexOf('fill')).toBeGreaterThan(order.indexOf('stroke'));
  });

  it.each([
    ['raised to the minimums', { panelW: 4, panelH: 3, panelsX: 0, panelsY: -2 }, [8, 8], 1, [0.5, 0.5, 7, 7]],
    ['empty colours fall back', { panelColorA: '', panelColorB: '', panelsX: 2, panelsY: 1 }, [128, 128], 2, [0.5, 0.5, 255, 127]],
  ])('%s', (_name, overrides, size, count, frame) => {
    const ctx = led(overrides as Partial<Card>);
    const panels = filled(ctx).filter((f) => f.rect[2] === size[0] && f.rect[3] === size[1]);
    expect(panels).toHaveLength(count);
    expect(panels.map((p) => p.colour)).toEqual(['#0d0d0d', '#212121'].slice(0, count));
    expect(ctx.ops('strokeRect').at(-1)!.args).toEqual(frame);
  });

  it('leaves out panels wholly beyond the card but keeps their numbering and the full frame', () => {
    const ctx = led({ width: 300, height: 200, panelW: 128, panelH: 128, panelsX: 10, panelsY: 4 });
    const numbers = ctx.ops('fillText').filter((c) => c.state.textBaseline === 'top').map((c) => c.args[0]);
    expect(numbers).toEqual(['1', '2', '3', '11', '12', '13']);
    expect(ctx.ops('strokeRect').at(-1)!.args).toEqual([0.5, 0.5, 1279, 511]);
  });
});
