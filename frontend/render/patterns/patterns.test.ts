import { describe, expect, it } from 'vitest';
import { RecordingContext, type PathSegment } from '../testing/recordingContext';
import { makeCard, type Card } from '../card';
import { drawSmpteBars } from './smpteBars';
import { drawEbuBars } from './ebuBars';
import { drawLedMap } from './ledMap';
import { ebuColours } from '../colour';
import { monoStack } from '../fonts';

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

type Block = ReturnType<typeof edges>[number];

/**
 * Checks that the blocks begin with one row drawn as bars between the exact edges, from top to bottom.
 * Each bar but the last is a body from its exact start to the pixel boundary
 * after the next bar's start, then a run-on that reaches two pixels past that
 * start over whole pixel rows only, starting two whole pixels back inside the
 * bar; the last bar is its width rounded up. With rows below, everything runs
 * on two pixels down as well.
 */
function expectRow(blocks: Block[], exactEdges: number[], colours: readonly string[], top: number, bottom: number, rowBelow: boolean) {
  const n = colours.length;
  const rowEnd = exactEdges[n - 1]! + Math.ceil(exactEdges[n]! - exactEdges[n - 1]!);
  const drawnBottom = rowBelow ? bottom + 2 : bottom;
  const expected: Block[] = [];
  for (let i = 0; i < n; i++) {
    const x = exactEdges[i]!, next = exactEdges[i + 1]!;
    if (i === n - 1) {
      expected.push({ x, y: top, right: rowEnd, bottom: drawnBottom, colour: colours[i] });
      break;
    }
    expected.push({ x, y: top, right: Math.min(Math.ceil(next), rowEnd), bottom: drawnBottom, colour: colours[i] });
    if (Math.min(next + 2, rowEnd) > Math.ceil(next)) {
      expected.push({
        x: Math.max(x, Math.floor(next) - 2), y: Math.ceil(top), right: Math.min(next + 2, rowEnd),
        bottom: rowBelow ? drawnBottom : Math.floor(bottom), colour: colours[i],
      });
    }
  }
  expect(blocks.length).toBeGreaterThanOrEqual(expected.length);
  expected.forEach((want, i) => {
    const block = blocks[i]!;
    expect(block.colour).toBe(want.colour);
    for (const key of ['x', 'y', 'right', 'bottom'] as const) expect(block[key], `block ${i} ${key}`).toBeCloseTo(want[key], 5);
  });
  return expected.length; // how many blocks the row took
}

describe('SMPTE bars', () => {
  const main = ['#bfbfbf', '#bfbf00', '#00bfbf', '#00bf00', '#bf00bf', '#bf0000', '#0000bf'];
  const middle = ['#0000bf', '#000000', '#bf00bf', '#000000', '#00bfbf', '#000000', '#bfbfbf'];
  const bottom = ['#00214c', '#ffffff', '#32006a', '#000000', '#000000', '#050505', '#0a0a0a', '#000000'];

  function rows(W: number, H: number) {
    const ctx = new RecordingContext();
    drawSmpteBars(ctx.asCanvas2D(), W, H);
    const blocks = edges(filled(ctx));
    const bars = [0, 1, 2, 3, 4, 5, 6, 7].map((k) => (k * W) / 7);
    let at = 0;
    const row = (exact: number[], colours: readonly string[], top: number, end: number, below: boolean) => {
      const count = expectRow(blocks.slice(at), exact, colours, top, end, below);
      const drawn = blocks.slice(at, at + count);
      at += count;
      return drawn;
    };
    return { blocks, row, bars, check: () => expect(at).toBe(blocks.length) };
  }

  it('lays out the three rows on 1920 × 1080 from their exact edges', () => {
    const { row, bars, check } = rows(1920, 1080);
    // Row 1 is 723.6 tall, row 2 runs from 723.6 to 810, row 3 from 810 to 1080.
    const first = row(bars, main, 0, 723.6, true);
    expect(first[0]).toEqual({ x: 0, y: 0, right: 275, bottom: 725.6, colour: '#bfbfbf' });
    expect(first.at(-1)).toEqual({ x: 1645.714286, y: 0, right: 1920.714286, bottom: 725.6, colour: '#0000bf' });
    row(bars, middle, 723.6, 810, true);
    // The first bottom segment spans 0 to 342.857; the narrow patches start at
    // 1371.43, 1462.86 and 1554.29, each 91.43 wide; the final black starts at 1645.71.
    const segments = [0, 342.857143, 685.714286, 1028.571429, 1371.428571, 1462.857143, 1554.285714, 1645.714286, 1920];
    const third = row(segments, bottom, 810, 1080, false);
    expect(third.filter((b) => b.colour === '#050505')).toEqual([
      { x: 1462.857143, y: 810, right: 1555, bottom: 1080, colour: '#050505' },
      { x: 1552, y: 810, right: 1556.285714, bottom: 1080, colour: '#050505' },
    ]);
    check();
  });

  it.each([[1400, 700, 200], [1407, 792, 201]])('on %i × %i every bar of rows 1 and 2 starts at a multiple of %i', (W, H, bar) => {
    const { blocks } = rows(W, H);
    const bodies = blocks.filter((b) => b.y === 0 && Number.isInteger(b.x) && b.x % bar === 0 && b.right - b.x >= bar);
    expect(bodies.map((b) => [b.x, b.right])).toEqual([0, 1, 2, 3, 4, 5, 6].map((k) => [k * bar, (k + 1) * bar]));
  });

  it.each([[1921, 1081], [333, 17], [1932, 1500], [1366, 768]])('follows the exact edges at %i × %i', (W, H) => {
    const { row, bars, check } = rows(W, H);
    row(bars, main, 0, (67 * H) / 100, true);
    row(bars, middle, (67 * H) / 100, (3 * H) / 4, true);
    row([0, 15, 30, 45, 60, 64, 68, 72, 84].map((u) => (u * W) / 84), bottom, (3 * H) / 4, H, false);
    check();
  });
});

describe('EBU bars', () => {
  it.each([[1920, 1080], [1366, 768], [1001, 10], [20, 16]])('draws the eight colours from multiples of W/8, full height (%i × %i)', (W, H) => {
    const ctx = new RecordingContext();
    drawEbuBars(ctx.asCanvas2D(), W, H);
    const blocks = edges(filled(ctx));
    expect(expectRow(blocks, [0, 1, 2, 3, 4, 5, 6, 7, 8].map((k) => (k * W) / 8), ebuColours, 0, H, false)).toBe(blocks.length);
  });

  it('starts the bars at multiples of 240 on 1920, each 240 wide before its run-on', () => {
    const ctx = new RecordingContext();
    drawEbuBars(ctx.asCanvas2D(), 1920, 1080);
    const bodies = filled(ctx).filter((f) => f.rect[2] === 240);
    expect(bodies.map((f) => [f.rect, f.colour])).toEqual(ebuColours.map((colour, k) => [[240 * k, 0, 240, 1080], colour]));
  });
});

describe('LED panel map', () => {
  function led(overrides: Partial<Card>) {
    const ctx = new RecordingContext();
    drawLedMap(ctx.asCanvas2D(), makeCard({ pattern: 'led', ...overrides }), '#ffffff', '#00e08a');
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
    const grid = Array.from({ length: 8 }, (_, r) => Array.from({ length: 15 }, (_, c) => [`${c + 1}-${r + 1}`, String(r * 15 + c + 1)]));
    expect(texts.filter((c) => c.state.textBaseline === 'middle').map((c) => c.args[0])).toEqual(grid.flat().map(([name]) => name));
    expect(numbers.map((c) => c.args[0])).toEqual(grid.flat().map(([, n]) => n));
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
