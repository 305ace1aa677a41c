import { describe, expect, it } from 'vitest';
import { deleteQuestion, newProjectName } from '../../project';
import { presetLabelFor, presetSizeOf } from '../presets';
import {
  fieldNumber, imageOverlayLabel, newestFirst, newTextOverlay, rotationField, splashStatus, textAreaRows, updatedText,
} from './rules';

const outputPresets = [
  { label: 'HD 1920×1080', size: [1920, 1080] as const },
  { label: 'Square 1080×1080', size: [1080, 1080] as const },
  { label: 'Dual HD 3840×1080', size: [3840, 1080] as const },
  { label: 'Custom', size: null },
];

describe('splash', () => {
  it('names a new project after the number of hub entries, whatever their names', () => {
    expect(newProjectName(3)).toBe('PROJECT 4');
    expect(newProjectName(0)).toBe('PROJECT 1');
  });

  it('lists the most recently saved first; equal times keep hub order', () => {
    const hub = [
      { id: 'a', name: 'A', updatedAt: 100 },
      { id: 'b', name: 'B', updatedAt: 300 },
      { id: 'c', name: 'C', updatedAt: 200 },
      { id: 'd', name: 'D', updatedAt: 300 },
    ];
    expect(newestFirst(hub).map((e) => e.id)).toEqual(['b', 'd', 'c', 'a']);
    expect(hub[0]!.id).toBe('a');
  });

  it('texts: updated line, delete question, empty-list status', () => {
    const at = Date.UTC(2026, 11, 13, 21, 5);
    expect(updatedText(at, 'en-GB')).toBe(`Updated ${new Date(at).toLocaleString('en-GB')}`);
    expect(deleteQuestion('STAGE A')).toBe('Delete project "STAGE A"? This cannot be undone.');
    expect(splashStatus(0)).toBe('No projects yet — create one to get started.');
    expect(splashStatus(2)).toBe('');
  });
});

describe('preset choice', () => {
  it.each([
    [3840, 1080, 'Dual HD 3840×1080'],
    [3841, 1080, 'Custom'],
    [1080, 1080, 'Square 1080×1080'],
    ['1920', '1080', 'HD 1920×1080'],
  ])('%s × %s shows %s', (w, h, label) => {
    expect(presetLabelFor(outputPresets, w, h)).toBe(label);
  });

  it('"Custom" sets no size', () => {
    expect(presetSizeOf(outputPresets, 'Custom')).toBeNull();
    expect(presetSizeOf(outputPresets, 'Dual HD 3840×1080')).toEqual([3840, 1080]);
  });
});

describe('field conversions', () => {
  it.each([
    ['100', 100],
    ['12.5', 13],
    ['-12.5', -12],
    ['99999', 99999],
    ['-40', -40],
    ['', 0],
    ['abc', 0],
  ])('x/y/w/h field %j stores %s (rounded, not clamped)', (text, value) => {
    expect(fieldNumber(text)).toBe(value);
  });

  it.each([
    ['200', 180],
    ['-999', -180],
    ['44.6', 45],
    ['', 0],
  ])('rotation field %j stores %s', (text, value) => {
    expect(rotationField(text)).toBe(value);
  });

  it('a text area shows a row per line, at most four', () => {
    expect(textAreaRows('ONE')).toBe(1);
    expect(textAreaRows('1\n2\n3')).toBe(3);
    expect(textAreaRows('1\n2\n3\n4\n5')).toBe(4);
  });

  it('an image overlay is listed by name, "logo" without one', () => {
    expect(imageOverlayLabel({ name: 'brand.png' })).toBe('🖼 brand.png');
    expect(imageOverlayLabel({})).toBe('🖼 logo');
  });
});

describe('new overlays', () => {
  it('"+ Text" is the lines colour, centred, 30 % down, 5 % high, fields in order', () => {
    const overlay = newTextOverlay(42, '#ffffff');
    expect(Object.entries(overlay)).toEqual([
      ['id', 42], ['type', 'text'], ['text', 'SAMPLE TEXT'], ['x', 0.5], ['y', 0.3], ['size', 0.05], ['color', '#ffffff'],
    ]);
  });
});
