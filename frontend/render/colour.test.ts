import { describe, expect, it } from 'vitest';
import { colourOr, hexToRgba } from './colour';

describe('hexToRgba', () => {
  it.each([
    ['#00e08a', 0.55, 'rgba(0, 224, 138, 0.55)'],
    ['#ffffff', 1, 'rgba(255, 255, 255, 1)'],
    ['#7F0001', 0, 'rgba(127, 0, 1, 0)'],
  ])('%s at %f', (colour, alpha, expected) => {
    expect(hexToRgba(colour, alpha)).toBe(expected);
  });
});

describe('colourOr', () => {
  it.each([
    ['#00e08a', '#00e08a'],
    [' #00E08A ', '#00e08a'],
    ['#abc', '#aabbcc'],
    ['', '#123456'],
    ['red', '#123456'],
    ['#12345', '#123456'],
    ['#1234567', '#123456'],
    [0xffffff, '#123456'],
    [null, '#123456'],
  ])('%j → %s', (value, expected) => {
    expect(colourOr(value, '#123456')).toBe(expected);
  });
});
