import { describe, expect, it } from 'vitest';
import { wrapTime } from '../renderCard';
import { framePosition } from './frameClock';
import {
  frameRateChoices, frameRateOf, framesIn, frameTime, keyFrameSpacing, rateLabel, secondFrame, storedRate,
} from './frameRate';

describe('the exact rate of a stored frame rate', () => {
  it.each([
    // stored, num, den, label, key-frame spacing (2 s)
    [23.976, 24000, 1001, '23.976', 48],
    [24, 24, 1, '24', 48],
    [25, 25, 1, '25', 50],
    [29.97, 30000, 1001, '29.97', 60],
    [30, 30, 1, '30', 60],
    [48, 48, 1, '48', 96],
    [50, 50, 1, '50', 100],
    [59.94, 60000, 1001, '59.94', 120],
    [60, 60, 1, '60', 120],
    [100, 100, 1, '100', 200],
    [119.88, 120000, 1001, '119.88', 240],
    [120, 120, 1, '120', 240],
  ])('%d fps is %i/%i, written %s, a key frame every %i frames', (fps, num, den, label, spacing) => {
    expect(frameRateOf(fps)).toEqual({ num, den });
    expect(rateLabel(fps)).toBe(label);
    expect(keyFrameSpacing({ num, den })).toBe(spacing);
  });

  it('offers exactly the broadcast and LED-wall rates, each its own label', () => {
    expect(frameRateChoices.map(rateLabel)).toEqual(
      ['23.976', '24', '25', '29.97', '30', '48', '50', '59.94', '60', '100', '119.88', '120'],
    );
  });

  it.each([
    // a rate written more exactly, or by hand
    [29.97002997, { num: 30000, den: 1001 }, 29.97],
    [59.9400599, { num: 60000, den: 1001 }, 59.94],
    [47.952, { num: 48000, den: 1001 }, 47.952],
    [12.5, { num: 25, den: 2 }, 12.5],
    [25.0000000001, { num: 25, den: 1 }, 25],
    [29.971, { num: 29971, den: 1000 }, 29.971],
  ])('a stored %d reads as %o and is stored as %d', (fps, rate, stored) => {
    expect(frameRateOf(fps)).toEqual(rate);
    expect(storedRate(fps)).toBe(stored);
  });

  it.each([0, -25, Number.NaN, Infinity])('%d has no frames', (fps) => {
    expect(frameRateOf(fps)).toEqual({ num: 0, den: 1 });
  });
});

describe('frame times at 29.97', () => {
  const rate = frameRateOf(29.97);

  it('puts frame k at k × 1001 / 30000 s, never a sum of rounded periods', () => {
    expect(frameTime(300, rate)).toBeCloseTo(10.01, 12);
    expect(frameTime(107_892, rate)).toBeCloseTo(3599.9964, 9); // one hour of drop-frame timecode
    expect(frameTime(1, rate)).toBe(1001 / 30000);
  });

  it.each([
    [10, 300], [1, 30], [60, 1798], [9.99, 299],
  ])('a loop of %d s holds %i frames', (duration, frames) => {
    expect(framesIn(duration, rate)).toBe(frames);
  });

  it('gives each second the frame nearest it', () => {
    expect([0, 1, 2, 10, 33, 34].map((s) => secondFrame(s, rate))).toEqual([0, 30, 60, 300, 989, 1019]);
  });
});

describe('the frame grid of a loop', () => {
  // Frame times as every caller hands them to the renderer: wrapped into the loop.
  function positions(fps: number, duration: number) {
    const rate = frameRateOf(fps);
    return Array.from({ length: framesIn(duration, rate) }, (_, k) => framePosition(wrapTime(frameTime(k, rate), duration), fps));
  }

  it.each([23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 119.88])(
    'at %d fps every frame of a 60 s loop is itself, a second begins on the frame nearest it, frames count up within it',
    (fps) => {
      const rate = frameRateOf(fps);
      const all = positions(fps, 60);
      all.forEach((p, k) => {
        expect(p.index, `frame ${k}`).toBe(k);
        expect(p.frame === 0, `frame ${k}`).toBe(k === secondFrame(p.second, rate));
        expect(p.index - p.frame, `frame ${k}`).toBe(secondFrame(p.second, rate));
        expect(p.counted, `frame ${k}`).toBeGreaterThan(p.second - 1e-9);
        expect(p.counted, `frame ${k}`).toBeLessThan(p.second + 1);
      });
      expect(all.filter((p) => p.frame === 0).map((p) => p.second)).toEqual(Array.from({ length: 60 }, (_, s) => s));
    },
  );

  it('at 29.97 second 33 begins on frame 989, just before 33 s of time', () => {
    const rate = frameRateOf(29.97);
    expect(frameTime(989, rate)).toBeLessThan(33);
    expect(framePosition(frameTime(988, rate), 29.97)).toMatchObject({ second: 32, frame: 29 });
    expect(framePosition(frameTime(989, rate), 29.97)).toMatchObject({ second: 33, frame: 0, counted: 33 });
    expect(framePosition(frameTime(990, rate), 29.97)).toMatchObject({ second: 33, frame: 1 });
    // Between frames (the playing preview) the frame shown is the one begun.
    expect(framePosition(32.9999999, 29.97)).toMatchObject({ second: 33, frame: 0, index: 989 });
    expect(framePosition(33.03, 29.97)).toMatchObject({ second: 33, frame: 0 });
  });

  it('at 29.97 the last frames of a 10 s loop stay in second 9', () => {
    expect(framePosition(9.99, 29.97)).toMatchObject({ second: 9, frame: 29, index: 299 });
  });
});
