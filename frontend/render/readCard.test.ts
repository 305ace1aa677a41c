import { describe, expect, it } from 'vitest';
import { readCard } from './readCard';
import { makeCard, type Card } from './card';

describe('readCard', () => {
  it('returns a complete, equal card for a well-formed record, without touching it', () => {
    const overlay = { id: 1, type: 'text' as const, x: 0.5, y: 0.3, text: 'A' };
    const card = makeCard({ animAngle: 45, layout: { info: { x: 0.2, y: 0.8 } }, overlays: [overlay] });
    const before = structuredClone(card);
    const read = readCard(card);
    expect(read).toEqual(card);
    expect(card).toEqual(before);
    expect(read).not.toBe(card);
    // Overlays are the caller's own objects, so the drawn bounds land on them.
    expect(read.overlays[0]).toBe(overlay);
  });

  it('fills every missing field with its default', () => {
    expect(readCard({})).toEqual(makeCard());
  });

  it.each<[string, Partial<Record<keyof Card, unknown>>, Partial<Card>]>([
    ['numbers written as text', { width: '1280', height: ' 720 ', fps: '50', duration: '12', gridSize: '64' },
      { width: 1280, height: 720, fps: 50, duration: 12, gridSize: 64 }],
    ['non-numbers take the default', { width: 'wide', fps: null, duration: {}, gridSize: NaN, panelW: Infinity },
      { width: 1920, fps: 25, duration: 10, gridSize: 100, panelW: 128 }],
    ['duration below 1 is 1', { duration: 0.2 }, { duration: 1 }],
    ['negative duration is 1', { duration: -5 }, { duration: 1 }],
    ['size and fps below 1 are 1', { width: 0, height: -3, fps: 0 }, { width: 1, height: 1, fps: 1 }],
    ['sizes and panel counts are whole numbers', { width: 1919.6, panelsX: 2.4, panelW: 99.5 }, { width: 1920, panelsX: 2, panelW: 100 }],
    ['huge values are bounded', { width: 1e9, panelsX: 1e9, panelW: 1e9, duration: 1e12 },
      { width: 16777216, panelsX: 4096, panelW: 4096, duration: 86400 }],
    ['large surfaces and LED grids keep their size', { width: 20000, height: 524288 }, { width: 20000, height: 524288 }],
    ['panel values below the minimums are kept for the info text', { panelW: 4, panelsX: 0 }, { panelW: 4, panelsX: 0 }],
    ['grid size below 8 is 8', { gridSize: 5 }, { gridSize: 8 }],
    ['info size not a positive number is 1', { infoSize: 0 }, { infoSize: 1 }],
    ['negative info size is 1', { infoSize: -2 }, { infoSize: 1 }],
    ['info size as text', { infoSize: '1.5' }, { infoSize: 1.5 }],
    ['info size below 1 is kept', { infoSize: 0.5 }, { infoSize: 0.5 }],
    ['huge frame rates and info sizes are bounded', { fps: 1e9, infoSize: 1e9 }, { fps: 1000, infoSize: 100 }],
    ['unknown choices', { pattern: 'zebra', animation: 7, bg: 'purple' }, { pattern: 'standard', animation: 'none', bg: 'black' }],
    ['bad colours take the default', { fgColor: 'white', accentColor: '#12', bgColor: 42, panelColorA: '', panelColorB: null },
      { fgColor: '#ffffff', accentColor: '#00e08a', bgColor: '#101010', panelColorA: '#0d0d0d', panelColorB: '#212121' }],
    ['colours in other cases or short form', { fgColor: '#FF8800', accentColor: '#0f0' }, { fgColor: '#ff8800', accentColor: '#00ff00' }],
    ['flags from 1/0 and text', { showGrid: 0, showSafe: 1, showInfo: 'false', syncFlash: 'true', countDown: 'yes' },
      { showGrid: false, showSafe: true, showInfo: false, syncFlash: true, countDown: false }],
    ['flags of another type take the default', { showGrid: 'no', showSafe: {} }, { showGrid: true, showSafe: false }],
    ['a numeric title is written out; other titles are empty', { title: 2024 }, { title: '2024' }],
    ['an object title is empty', { title: { a: 1 } }, { title: '' }],
    ['angle: a number text is kept', { animAngle: '-45' }, { animAngle: '-45' }],
    ['angle: nonsense is automatic', { animAngle: 'diagonal' }, { animAngle: '' }],
    ['angle: NaN is automatic', { animAngle: NaN }, { animAngle: '' }],
    ['overlays not a list', { overlays: 'none' }, { overlays: [] }],
    ['layout not a map', { layout: [1, 2] }, { layout: {} }],
  ])('%s', (_name, fields, expected) => {
    expect(readCard(makeCard(fields as Partial<Card>))).toMatchObject(expected);
  });

  it('keeps numeric anchors as stored, even off the card, and drops broken or unknown ones', () => {
    const layout = {
      counter: { x: 0.25, y: 0.75 },
      title: { x: -1, y: 2 },
      ramp: { x: '0.4', y: 1.2 },
      colorBars: { x: 1e308, y: -5000 },
      info: { x: 'left', y: 0.5 },
      levelsL: null,
      motion: { x: 0.5 },
      banner: { x: 0.1, y: 0.1 },
    };
    expect(readCard(makeCard({ layout } as unknown as Partial<Card>)).layout).toEqual({
      counter: { x: 0.25, y: 0.75 },
      title: { x: -1, y: 2 },
      ramp: { x: 0.4, y: 1.2 },
      colorBars: { x: 1000, y: -1000 },
    });
  });

  it('keeps only record entries of the overlay list, as the same objects', () => {
    const good = { id: 3, type: 'text', x: 0.5, y: 0.5 };
    const read = readCard(makeCard({ overlays: [null, 5, good, 'x'] } as unknown as Partial<Card>));
    expect(read.overlays).toEqual([good]);
    expect(read.overlays[0]).toBe(good);
  });
});
