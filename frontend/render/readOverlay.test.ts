import { describe, expect, it } from 'vitest';
import { overlaySchema, readOverlay } from './readOverlay';

describe('readOverlay', () => {
  it('gives what a new text and a new logo hold to fields they lack', () => {
    expect(readOverlay({ type: 'text' }, '#ffcc00')).toMatchObject({
      x: overlaySchema.x.text, y: 0.3, size: 0.05, rot: 0, opacity: 1, lines: [''], color: '#ffcc00', bgOn: false, bgColor: '#000000',
    });
    expect(readOverlay({ type: 'image' }, '#ffffff')).toMatchObject({ x: 0.5, y: 0.7, scale: 0.15 });
  });

  it.each<[string, object, object]>([
    ['numbers as text are not numbers', { type: 'text', x: '0.1', size: '0.2' }, { x: 0.5, size: 0.05 }],
    ['a stored opacity of 0 stays 0; beyond 0…1 it is clamped', { type: 'text', opacity: 0 }, { opacity: 0 }],
    ['opacity above 1', { type: 'text', opacity: 3 }, { opacity: 1 }],
    ['only true turns the box on', { type: 'text', bgOn: 'true', bgColor: 'navy' }, { bgOn: false, bgColor: '#000000' }],
    ['lines split at line feeds; a number is written out', { type: 'text', text: 12 }, { lines: ['12'] }],
    ['two lines', { type: 'text', text: 'A\nB' }, { lines: ['A', 'B'] }],
  ])('%s', (_name, stored, expected) => {
    expect(readOverlay(stored, '#ffffff')).toMatchObject(expected);
  });

  it('skips entries that are not records, and keeps the record itself for its bounds', () => {
    expect([null, 5, 'x'].map((entry) => readOverlay(entry, '#ffffff'))).toEqual([undefined, undefined, undefined]);
    const record = { id: 1, type: 'text' };
    expect(readOverlay(record, '#ffffff')!.record).toBe(record);
  });
});
