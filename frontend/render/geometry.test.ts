import { describe, expect, it } from 'vitest';
import { aspectName, crisp, roundHalfUp, triangleWave } from './geometry';

describe('aspectName', () => {
  it.each([
    [1920, 1080, '16:9'],
    [1080, 1920, '9:16'],
    [1280, 1024, '5:4'],
    [3840, 1080, '32:9'],
    [1000, 997, '1:1'],
    [1000, 990, '1.01:1'],
    [2560, 1080, '2.37:1'],
    [4096, 2160, '1.90:1'],
    [1920, 1200, '16:10'],
    [2520, 1080, '21:9'],
    // Exact halves round up, also where width/height × 100 falls just below the half.
    [1125, 1000, '1.13:1'],
    [41, 40, '1.03:1'],
    [4350, 2000, '2.18:1'],
    [2425, 1000, '2.43:1'],
    // Exactly 0.01 away from a pair is no match.
    [201, 100, '2.01:1'],
    [703, 300, '2.34:1'],
  ])('%i × %i is %s', (w, h, name) => {
    expect(aspectName(w, h)).toBe(name);
  });
});

describe('rounding', () => {
  it.each([[2.5, 3, 3.5], [-2.5, -2, -1.5], [959.5, 960, 960.5], [960.4999, 960, 960.5], [-0.2, 0, 0.5]])(
    'roundHalfUp(%f) = %i, crisp = %f', (v, rounded, centre) => {
      expect(roundHalfUp(v)).toBe(rounded);
      expect(crisp(v)).toBe(centre);
    });
});

describe('triangleWave', () => {
  it.each([[0, 0], [0.25, 0.5], [0.5, 1], [0.75, 0.5], [1, 0], [2.5, 1], [-0.25, 0.5]])('(%f) = %f', (v, expected) => {
    expect(triangleWave(v)).toBeCloseTo(expected, 12);
  });
});
