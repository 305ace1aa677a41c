import { describe, expect, expectTypeOf, it } from 'vitest';
import {
  cardDefaults, cardFieldOrder, cardFields, cardSchema, isCardField, timingDefaults,
  type Card, type CardFieldOfKind, type NumericCardField,
} from './cardSchema';
import { readField, type Field } from './fields';

describe('card schema', () => {
  it('gives the defaults of every card setting, in order', () => {
    expect(Object.entries(cardDefaults)).toEqual([
      ['pattern', 'standard'], ['panelW', 128], ['panelH', 128], ['panelsX', 15], ['panelsY', 8],
      ['panelColorA', '#0d0d0d'], ['panelColorB', '#212121'], ['animation', 'none'], ['animAngle', ''],
      ['bg', 'black'], ['bgColor', '#101010'], ['fgColor', '#ffffff'], ['accentColor', '#00e08a'],
      ['gridSize', 100], ['infoSize', 1],
      ['showGrid', true], ['showCircles', true], ['showColorBars', true], ['showRamp', true], ['showCounter', true],
      ['showMotion', true], ['showBorder', true], ['showInfo', true], ['showSafe', false], ['showPixelCheck', false],
      ['showLevels', false], ['showFocusStars', false], ['syncFlash', false], ['showTimecode', false],
      ['title', ''], ['overlays', []], ['layout', {}], ['showFrameCode', false],
    ]);
    expect(timingDefaults).toEqual({ width: 1920, height: 1080, fps: 25, duration: 10, countDown: false, timecodeStart: '00:00:00:00' });
  });

  it('orders a card file as the settings, the size, then the settings added later', () => {
    expect(cardFieldOrder).toEqual([
      'pattern', 'panelW', 'panelH', 'panelsX', 'panelsY', 'panelColorA', 'panelColorB', 'animation', 'animAngle',
      'bg', 'bgColor', 'fgColor', 'accentColor', 'gridSize', 'infoSize', 'showGrid', 'showCircles', 'showColorBars',
      'showRamp', 'showCounter', 'showMotion', 'showBorder', 'showInfo', 'showSafe', 'showPixelCheck', 'showLevels',
      'showFocusStars', 'syncFlash', 'showTimecode', 'title', 'overlays', 'layout', 'width', 'height', 'showFrameCode',
    ]);
  });

  type Scalar = Exclude<Field, { kind: 'list' }>;
  const scalar = (Object.entries(cardFields) as Array<[string, Field]>).filter(
    (entry): entry is [string, Scalar] => entry[1].kind !== 'list',
  );

  it.each(scalar)('%s: its default reads back unchanged', (_name, field) => {
    expect(readField(field, field.default)).toBe(field.default);
  });

  it.each(scalar.filter(([, f]) => 'edit' in f && f.edit !== undefined && f.kind !== 'angle'))(
    '%s: every value the editor can store is drawn as stored', (_name, field) => {
      const { min, max } = (field as { edit: { min: number; max: number } }).edit;
      expect(readField(field, min)).toBe(min);
      expect(readField(field, max)).toBe(max);
    });

  it('knows its field names', () => {
    expect(isCardField('panelW')).toBe(true);
    expect(isCardField('width')).toBe(true);
    expect(isCardField('panelWidth')).toBe(false);
    expect(isCardField('toString')).toBe(false);
  });

  it('types choices as literal unions and groups fields by kind', () => {
    expectTypeOf<Card['pattern']>().toEqualTypeOf<'standard' | 'smpte' | 'ebu' | 'led'>();
    expectTypeOf<Card['animation']>().toEqualTypeOf<'none' | 'swipe' | 'vsweep' | 'bounce' | 'perimeter'>();
    expectTypeOf<Card['bg']>().toEqualTypeOf<'black' | 'grey' | 'custom'>();
    expectTypeOf<CardFieldOfKind<'choice'>>().toEqualTypeOf<'pattern' | 'animation' | 'bg'>();
    expectTypeOf<NumericCardField>().toEqualTypeOf<
      'width' | 'height' | 'fps' | 'duration' | 'panelW' | 'panelH' | 'panelsX' | 'panelsY' | 'gridSize' | 'infoSize'
    >();
    expect(cardSchema.pattern.choices).toEqual(['standard', 'smpte', 'ebu', 'led']);
  });
});
