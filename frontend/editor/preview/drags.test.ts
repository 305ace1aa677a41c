import { describe, expect, it } from 'vitest';
import { makeOutput, type OutputRecord, type SurfaceRecord } from '../../project';
import { elementAnchor, anchorAt, moveOutput, moveSurface, resizeSurface } from './drags';

function surface(id: number, x: number, y: number, w: number, h: number, rot?: number): SurfaceRecord {
  return { id, label: `S${id}`, x, y, w, h, color: '#ffffff', card: {} as SurfaceRecord['card'], ...(rot === undefined ? {} : { rot }) };
}

function output(W: number, H: number, surfaces: SurfaceRecord[]): OutputRecord {
  return { ...makeOutput(1, 'OUT'), width: W, height: H, screens: surfaces };
}

/** Pointer for moving `s` so its top-left corner would land on (x, y) with a grab at its corner. */
const grabAtCorner = (x: number, y: number) => ({ p: { x, y }, ox: 0, oy: 0 });

describe('moveSurface', () => {
  const other = surface(1, 0, 0, 500, 300);

  it.each([
    ['12 px from the other right edge meets it', 512, 500],
    ['13 px away stays where dropped', 513, 513],
  ])('%s', (_name, dropX, expectedX) => {
    const dragged = surface(2, 700, 400, 200, 100);
    const o = output(1920, 1080, [other, dragged]);
    const { p, ox, oy } = grabAtCorner(dropX, 600);
    expect(moveSurface(o, dragged, p, ox, oy).x).toBe(expectedX);
  });

  it('the left edge wins a tie with the centre', () => {
    const a = surface(1, 0, 0, 500, 300); // right edge at 500
    const b = surface(3, 745, 800, 100, 100); // left edge at 745
    const dragged = surface(2, 0, 500, 510, 100);
    const o = output(4000, 1080, [a, b, dragged]);
    // Dropped at x 495: its left edge is 5 px short of 500, its centre (750) 5 px past 745.
    expect(moveSurface(o, dragged, { x: 495, y: 600 }, 0, 0).x).toBe(500);
  });

  it('keeps the footprint inside the output', () => {
    const dragged = surface(2, 100, 100, 400, 200);
    const o = output(1920, 1080, [dragged]);
    expect(moveSurface(o, dragged, { x: -300, y: 2000 }, 0, 0)).toEqual({ x: 0, y: 880 });
    expect(moveSurface(o, dragged, { x: 5000, y: -50 }, 0, 0)).toEqual({ x: 1520, y: 0 });
  });

  it('a surface wider than its output keeps its centre inside', () => {
    const dragged = surface(2, 0, 0, 3000, 500);
    const o = output(1920, 1080, [dragged]);
    expect(moveSurface(o, dragged, { x: 5000, y: 0 }, 0, 0).x).toBe(1920 - 1500);
    expect(moveSurface(o, dragged, { x: -5000, y: 0 }, 0, 0).x).toBe(-1500);
  });

  it('a 90° surface stops at the edges by its rotated footprint', () => {
    const dragged = surface(2, 500, 500, 400, 100, 90); // footprint 100 × 400
    const o = output(1920, 1080, [dragged]);
    const r = moveSurface(o, dragged, { x: -1000, y: -1000 }, 0, 0);
    // footprint left at 0 → centre x 50 → x = 50 − 200; footprint top 0 → centre y 200 → y = 150
    expect(r).toEqual({ x: -150, y: 150 });
  });

  it('keeps the grab offset', () => {
    const dragged = surface(2, 700, 400, 200, 100);
    const o = output(1920, 1080, [dragged]);
    expect(moveSurface(o, dragged, { x: 730.4, y: 420.6 }, 50, 20)).toEqual({ x: 680, y: 401 });
  });
});

describe('resizeSurface', () => {
  it.each([
    ['towards its own corner stops at 16 × 16', { x: 0, y: 0 }, { w: 16, h: 16 }],
    ['past the output edge stops at the edge', { x: 5000, y: 5000 }, { w: 1920 - 300, h: 1080 - 200 }],
    ['snaps the corner to the output centre', { x: 955, y: 545 }, { w: 960 - 300, h: 540 - 200 }],
    ['no snap 13 px away', { x: 947, y: 700.4 }, { w: 647, h: 500 }],
  ])('%s', (_name, p, expected) => {
    const s = surface(2, 300, 200, 400, 300);
    expect(resizeSurface(output(1920, 1080, [s]), s, p)).toEqual(expected);
  });
});

describe('moveOutput', () => {
  const a = { ...makeOutput(1, 'A'), px: 0, py: 0 };
  const b = { ...makeOutput(2, 'B'), px: 3000, py: 0 };

  it('stops at 0 on the left and top', () => {
    expect(moveOutput([a, b], b, { x: -500, y: -200 }, 0, 0)).toEqual({ px: 0, py: 0 });
  });

  it('snaps its left edge to another output\'s right edge', () => {
    expect(moveOutput([a, b], b, { x: 1931, y: 300 }, 0, 0)).toEqual({ px: 1920, py: 300 });
  });

  it('snaps its right edge to another output\'s left edge, without centre guides', () => {
    const c = { ...makeOutput(3, 'C'), px: 4000, py: 0 };
    expect(moveOutput([c, b], b, { x: 4000 - 1920 + 10, y: 500 }, 0, 0)).toEqual({ px: 2080, py: 500 });
    expect(moveOutput([c, b], b, { x: 4000 + 960 - 960 + 100, y: 500 }, 0, 0)).toEqual({ px: 4100, py: 500 });
  });

  it('has no upper limit', () => {
    expect(moveOutput([a, b], b, { x: 100000, y: 90000 }, 10, 10)).toEqual({ px: 99990, py: 89990 });
  });
});

describe('element and overlay anchors', () => {
  it('clamps to the card', () => {
    expect(anchorAt({ x: -10, y: 2000 }, 1920, 1080)).toEqual({ x: 0, y: 1 });
  });

  it('the motion bar moves only up and down', () => {
    expect(elementAnchor('motion', { x: 100, y: 540 }, 1920, 1080)).toEqual({ x: 0.5, y: 0.5 });
    expect(elementAnchor('title', { x: 480, y: 540 }, 1920, 1080)).toEqual({ x: 0.25, y: 0.5 });
  });
});
