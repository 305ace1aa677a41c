import { describe, expect, it } from 'vitest';
import { commitNumber, ledSize, maxLedSide } from './numbers';
import { outputPresets, presetIndexFor, resolutionPresets } from './presets';

describe('commitNumber', () => {
  it.each([
    ['W typed 700', '700', 16, 8192, 700],
    ['W typed 0', '0', 16, 8192, 16],
    ['W left empty', '', 16, 8192, 16],
    ['W typed 20000', '20000', 16, 8192, 8192],
    ['Across typed 4.6', '4.6', 1, 4096, 5],
    ['Across typed 4.5 (halves up)', '4.5', 1, 4096, 5],
    ['Loop typed 0', '0', 1, 600, 1],
    ['Loop typed 300 (past the spinner)', '300', 1, 600, 300],
    ['Loop typed 1000', '1000', 1, 600, 600],
    ['Grid size typed 3', '3', 8, 2000, 8],
    ['not a number', 'abc', 16, 8192, 16],
    ['negative', '-40', 16, 8192, 16],
  ])('%s → %i', (_label, text, min, max, expected) => {
    expect(commitNumber(text, min, max)).toBe(expected);
  });

  it('defaults to the limits 1…16384', () => {
    expect([commitNumber(''), commitNumber('99999'), commitNumber('12.4')]).toEqual([1, 16384, 12]);
  });
});

describe('ledSize', () => {
  it('is the panel grid product: 15 × 128 by 8 × 128 → 1920 × 1024', () => {
    expect(ledSize(15, 128, 8, 128)).toEqual({ pw: 1920, ph: 1024, width: 1920, height: 1024 });
  });

  it('bounds each side of a huge grid (4096 panels of 4096 px) but reports the product', () => {
    const size = ledSize(4096, 4096, 2, 100);
    expect(size).toEqual({ pw: 4096 * 4096, ph: 200, width: maxLedSide, height: 200 });
  });

  it('reads stored texts as numbers', () => {
    expect(ledSize('10', '100', '5', '64')).toMatchObject({ width: 1000, height: 320 });
  });
});

describe('preset tables', () => {
  it.each([
    [resolutionPresets, 1920, 1080, 'HD 1920×1080'],
    [resolutionPresets, '1080', '1920', 'Portrait 1080×1920'],
    [resolutionPresets, 1920, 1024, 'Custom'],
    [resolutionPresets, 3840, 1080, 'Custom'],
    [outputPresets, 3840, 1080, 'Dual HD 3840×1080'],
    [outputPresets, 3841, 1080, 'Custom'],
    [outputPresets, 7680, 2160, 'Dual UHD 7680×2160'],
  ])('%#: %s × %s shows %s', (presets, w, h, label) => {
    expect(presets[presetIndexFor(presets, w, h)]!.label).toBe(label);
  });

  it('lists the seven sized rows first in both tables, Custom last', () => {
    expect(outputPresets.slice(0, 7)).toEqual(resolutionPresets.slice(0, 7));
    expect(outputPresets.map((p) => p.label).slice(7)).toEqual(['Dual HD 3840×1080', 'Triple HD 5760×1080', 'Dual UHD 7680×2160', 'Custom']);
  });
});
