import { describe, expect, it } from 'vitest';
import { insideBox, surfaceFootprint, snapOffset, toCanvasPoint } from './geometry';

describe('snapOffset', () => {
  it.each([
    ['12 px away snaps', [100], [112], 12],
    ['12 px the other way snaps', [100], [88], -12],
    ['13 px away does not snap', [100], [113], 0],
    ['the nearest guide wins', [100], [110, 95], -5],
    ['a tie goes to the earlier point (left edge before centre)', [100, 400, 250], [105, 255], 5],
    ['a tie for one point goes to the earlier guide', [100], [105, 95], 5],
    ['a strictly nearer later point wins', [100, 200], [110, 196], -4],
    ['no guides, no snap', [100], [], 0],
  ])('%s', (_name, points, guides, expected) => {
    expect(snapOffset(points, guides)).toBe(expected);
  });
});

describe('surfaceFootprint', () => {
  it('is the rectangle itself unrotated', () => {
    expect(surfaceFootprint({ x: 10, y: 20, w: 100, h: 50 })).toEqual({
      fw: 100, fh: 50, cx: 60, cy: 45, left: 10, right: 110, top: 20, bottom: 70,
    });
  });

  it('swaps the sides at 90° about the same centre', () => {
    const f = surfaceFootprint({ x: 10, y: 20, w: 100, h: 50, rot: 90 });
    expect(f.fw).toBeCloseTo(50, 9);
    expect(f.fh).toBeCloseTo(100, 9);
    expect([f.cx, f.cy]).toEqual([60, 45]);
    expect(f.left).toBeCloseTo(35, 9);
    expect(f.top).toBeCloseTo(-5, 9);
  });

  it('grows to the rotated box at 30°', () => {
    const f = surfaceFootprint({ x: 0, y: 0, w: 100, h: 50, rot: 30 });
    const c = Math.cos(Math.PI / 6), s = Math.sin(Math.PI / 6);
    expect(f.fw).toBeCloseTo(100 * c + 50 * s, 9);
    expect(f.fh).toBeCloseTo(100 * s + 50 * c, 9);
    expect(f.right - f.left).toBeCloseTo(f.fw, 9);
  });

  it('treats -30° like 30°', () => {
    const a = surfaceFootprint({ x: 0, y: 0, w: 100, h: 50, rot: -30 });
    const b = surfaceFootprint({ x: 0, y: 0, w: 100, h: 50, rot: 30 });
    expect(a.fw).toBeCloseTo(b.fw, 9);
  });
});

describe('insideBox', () => {
  it.each([
    [{ x: 10, y: 20 }, true],
    [{ x: 110, y: 70 }, true],
    [{ x: 110.01, y: 70 }, false],
    [{ x: 9.99, y: 30 }, false],
  ])('edges count as inside: %o → %s', (p, expected) => {
    expect(insideBox([10, 20, 100, 50], p)).toBe(expected);
  });

  it('an absent box holds nothing', () => {
    expect(insideBox(undefined, { x: 0, y: 0 })).toBe(false);
  });
});

describe('toCanvasPoint', () => {
  it('scales displayed pixels to drawing pixels', () => {
    const frame = { left: 100, top: 50, displayWidth: 960, displayHeight: 270, width: 7680, height: 2160 };
    expect(toCanvasPoint(100, 50, frame)).toEqual({ x: 0, y: 0 });
    expect(toCanvasPoint(580, 185, frame)).toEqual({ x: 3840, y: 1080 });
  });
});
