import { describe, expect, it } from 'vitest';
import { drawAnimation, swipeAngle, type AnimationSpec } from './animation';
import { drawMotionBar } from './motionBar';
import { makeCard, type Hitbox } from '../card';
import { setActiveHitboxes } from '../hitboxes';
import { RecordingContext, type RecordingGradient } from '../testing/recordingContext';

const W = 1920, H = 1080, M = 1080;

function animate(spec: Partial<AnimationSpec>, t: number, size = { W, H }) {
  const rc = new RecordingContext();
  const full: AnimationSpec = { animation: 'none', animAngle: '', duration: 10, ...spec };
  drawAnimation(rc.asCanvas2D(), full, size.W, size.H, Math.min(size.W, size.H), t, '#ffffff', '#00e08a');
  expect(rc.depth).toBe(0);
  return rc;
}

/** Maps a point of the recorded transform's space to card pixels. */
function toCard([a, b, c, d, e, f]: number[], x: number, y: number): [number, number] {
  return [a! * x + c! * y + e!, b! * x + d! * y + f!];
}

describe('drawMotionBar', () => {
  it.each([
    // t, anchor y, marker left, bar top
    [0, 0.673, -6.48, 0.673 * 1080 - 22.68],
    [5, 0.673, 960 - 6.48, 0.673 * 1080 - 22.68],
    [9.96, 0.2, 1912.32 - 6.48, 216 - 22.68],
  ])('t = %d, anchor y %d: marker at %d, bar top %d', (t, y, markerLeft, top) => {
    const rc = new RecordingContext();
    const hitboxes: Hitbox[] = [];
    setActiveHitboxes(hitboxes);
    drawMotionBar(rc.asCanvas2D(), makeCard(), W, H, M, t, '#ffffff', '#00e08a', { x: 0.1, y });
    setActiveHitboxes(undefined);
    expect(hitboxes).toEqual([{ key: 'motion', bbox: [0, expect.closeTo(top, 9), W, expect.closeTo(45.36, 9)] }]);
    const outline = rc.ops('strokeRect')[0]!;
    expect(outline.args).toEqual([0.5, expect.closeTo(top + 0.5, 6), 1919, expect.closeTo(44.36, 6)]);
    expect([outline.state.strokeStyle, outline.state.lineWidth]).toEqual(['rgba(255, 255, 255, 0.3)', 1]);
    const marker = rc.ops('fillRect')[0]!;
    expect(marker.args).toEqual([expect.closeTo(markerLeft, 6), expect.closeTo(top, 6), 12.96, expect.closeTo(45.36, 6)]);
    expect(marker.state.fillStyle).toBe('#00e08a');
  });

  it('keeps the marker at least 4 pixels wide', () => {
    const rc = new RecordingContext();
    drawMotionBar(rc.asCanvas2D(), makeCard({ width: 200, height: 100 }), 200, 100, 100, 0, '#ffffff', '#00e08a', { x: 0.5, y: 0.5 });
    expect(rc.ops('fillRect')[0]!.args[2]).toBe(4);
  });
});

describe('swipe', () => {
  it.each([
    ['', Math.atan2(1080, 1920)],
    [undefined, Math.atan2(1080, 1920)],
    ['  ', Math.atan2(1080, 1920)],
    ['not a number', Math.atan2(1080, 1920)],
    [0, 0],
    ['0', 0],
    [90, Math.PI / 2],
    ['90', Math.PI / 2],
    [-90, -Math.PI / 2],
    ['270', 1.5 * Math.PI],
    [' 12.5 ', (12.5 * Math.PI) / 180],
  ])('animAngle %j turns the band by %d rad', (animAngle, theta) => {
    expect(swipeAngle(animAngle, W, H)).toBeCloseTo(theta, 12);
    const rc = animate({ animation: 'swipe', animAngle: animAngle as string }, 0);
    expect(rc.ops('rotate')[0]!.args[0]).toBeCloseTo(theta, 6);
  });

  it('is about 29.36° on 1920 × 1080 when automatic', () => {
    expect((swipeAngle('', W, H) * 180) / Math.PI).toBeCloseTo(29.36, 2);
  });

  it.each([
    // angle, t, leading edge in card pixels, trail length
    [0, 0, [0, 540], 378],
    [0, 5, [1149, 540], 378],
    [90, 0, [960, 0], 378],
    [90, 5, [960, 540 + 0.5 * (1080 + 378) - 540], 378],
    [180, 0, [1920, 540], 378],
  ])('angle %d at t = %d: leading edge at %j', (angle, t, edge, dl) => {
    const rc = animate({ animation: 'swipe', animAngle: angle }, t);
    const [trail, line] = rc.ops('fillRect');
    const transform = trail!.state.transform;
    const [e, top, trailW, height] = [trail!.args[0] as number + dl, trail!.args[1] as number, trail!.args[2], trail!.args[3]];
    expect(trailW).toBe(dl);
    expect(top).toBeCloseTo(-(Math.hypot(W, H) / 2 + 4), 6);
    expect(height).toBeCloseTo(Math.hypot(W, H) + 8, 6);
    const [x, y] = toCard(transform, e, 0);
    expect([x, y]).toEqual([expect.closeTo(edge[0]!, 6), expect.closeTo(edge[1]!, 6)]);

    const gradient = trail!.state.fillStyle as RecordingGradient;
    expect(gradient.coords).toEqual([e - dl, 0, e, 0].map((v) => expect.closeTo(v, 6)));
    expect(gradient.stops).toEqual([[0, 'rgba(0, 224, 138, 0)'], [1, 'rgba(0, 224, 138, 0.55)']]);
    expect(line!.args).toEqual([expect.closeTo(e, 6), top, 4.32, height]);
    expect(line!.state.fillStyle).toBe('#00e08a');
  });

  it('brackets its transform so the caller state comes back', () => {
    const rc = animate({ animation: 'swipe' }, 3);
    expect(rc.calls[0]!.op).toBe('save');
    expect(rc.calls.at(-1)!.op).toBe('restore');
    expect(rc.snapshot().transform).toEqual([1, 0, 0, 1, 0, 0]);
  });
});

describe('vertical sweep', () => {
  it.each([
    [0, 0],
    [5, 0.5 * (1080 + 270)],
  ])('at t = %d the leading edge is at y = %d, whatever the angle', (t, y) => {
    const rc = animate({ animation: 'vsweep', animAngle: 45 }, t);
    expect(rc.ops('rotate')).toEqual([]);
    const [trail, line] = rc.ops('fillRect');
    expect(trail!.args).toEqual([0, expect.closeTo(y - 270, 6), W, 270]);
    expect((trail!.state.fillStyle as RecordingGradient).coords).toEqual([0, expect.closeTo(y - 270, 6), 0, expect.closeTo(y, 6)]);
    expect(line!.args).toEqual([0, expect.closeTo(y, 6), W, 4.32]);
  });
});

describe('bouncing box', () => {
  const b = 97.2;
  it.each([
    [0, 0, 0],
    [5, W - b, 0],
    [10 / 6, W - b, (H - b) * (2 / 3)],
    [2.5, (W - b) / 2, H - b],
    [7.5, (W - b) / 2, H - b],
  ])('at t = %d the corner is at (%d, %d)', (t, x, y) => {
    const rc = animate({ animation: 'bounce' }, t);
    const fill = rc.ops('fillRect')[0]!;
    expect(fill.args).toEqual([expect.closeTo(x, 6), expect.closeTo(y, 6), b, b]);
    expect(fill.state.fillStyle).toBe('#00e08a');
    const outline = rc.ops('strokeRect')[0]!;
    expect(outline.args).toEqual(fill.args);
    expect([outline.state.strokeStyle, outline.state.lineWidth]).toEqual(['#ffffff', 2.16]);
  });
});

describe('perimeter runner', () => {
  it.each([
    // t, box corner
    [0, [0, 0]],
    [2.5, [1500 - 27, 0]],
    [3.2, [1866, 0]], // distance 1920: top-right corner, held inside
    [5, [1866, 1026]], // distance 3000 = W + H: bottom-right corner
    [7.5, [420 - 27, 1026]], // distance 4500: along the bottom edge
    [8.2, [0, 1026]], // distance 4920: bottom-left corner
    [9, [0, 600 - 27]], // distance 5400: up the left edge at y = 600
  ])('at t = %d the box is at %j', (t, corner) => {
    const rc = animate({ animation: 'perimeter' }, t);
    const [outer, inner] = rc.ops('fillRect');
    expect(outer!.args).toEqual([expect.closeTo(corner[0]!, 6), expect.closeTo(corner[1]!, 6), 54, 54]);
    expect(outer!.state.fillStyle).toBe('#00e08a');
    expect(inner!.args).toEqual([expect.closeTo(corner[0]! + 18.9, 6), expect.closeTo(corner[1]! + 18.9, 6), expect.closeTo(16.2, 9), expect.closeTo(16.2, 9)]);
    expect(inner!.state.fillStyle).toBe('#ffffff');
  });
});

describe('on a small card', () => {
  // M = 240: the leading lines and the box outline keep their 2 px minimum.
  const small = { W: 320, H: 240 };
  it.each<[AnimationSpec['animation'], string, number, number]>([
    ['swipe', 'fillRect', 1, 2],
    ['vsweep', 'fillRect', 1, 2],
    ['bounce', 'set:lineWidth', 0, 2],
  ])('%s draws its line 2 px wide', (animation, op, index, width) => {
    const call = animate({ animation }, 2.5, small).ops(op)[index]!;
    expect(op === 'fillRect' ? call.args[animation === 'vsweep' ? 3 : 2] : call.args[0]).toBe(width);
  });

  it('vsweep fades its trail from clear to 0.55 accent', () => {
    const [trail] = animate({ animation: 'vsweep' }, 2.5, small).ops('fillRect');
    expect((trail!.state.fillStyle as RecordingGradient).stops).toEqual([[0, 'rgba(0, 224, 138, 0)'], [1, 'rgba(0, 224, 138, 0.55)']]);
  });

  it('a 1 s loop still animates: the bouncing box at t = 0.5 is at the top right', () => {
    const fill = animate({ animation: 'bounce', duration: 1 }, 0.5, small).ops('fillRect')[0]!;
    expect(fill.args).toEqual([expect.closeTo(320 - 21.6, 9), 0, expect.closeTo(21.6, 9), expect.closeTo(21.6, 9)]);
  });
});

describe('other animations', () => {
  it.each(['none', 'spin', ''])('%j draws nothing', (animation) => {
    expect(animate({ animation: animation as AnimationSpec['animation'] }, 4).calls).toEqual([]);
  });

  it.each([0, -5, Number.NaN])('a loop length of %d draws nothing instead of garbage', (duration) => {
    expect(animate({ animation: 'bounce', duration }, 0).calls).toEqual([]);
  });
});
