import { describe, expect, it } from 'vitest';
import { makeOutput, type SurfaceRecord } from '../../project';
import type { Overlay } from '../../render';
import { cursorAt, decidePress, noOutputPress, type PressContext } from './press';

const surface = { id: 7, label: 'S', x: 0, y: 0, w: 100, h: 100, color: '#fff', card: {} } as unknown as SurfaceRecord;
const out = { ...makeOutput(3, 'OUT'), screens: [surface] };

function ctx(over: Partial<PressContext>): PressContext {
  return { mode: 'card', overlays: [], hitboxes: [], activeOutput: out, outputs: [out], lastOutputPress: noOutputPress, now: 1000, ...over };
}

describe('decidePress', () => {
  it('overlays come first in card mode, the last drawn on top', () => {
    const under: Overlay = { id: 1, type: 'text', x: 0.5, y: 0.5, _bbox: [0, 0, 100, 100] };
    const over: Overlay = { id: 2, type: 'text', x: 0.5, y: 0.5, _bbox: [50, 50, 100, 100] };
    const hitboxes = [{ key: 'title', bbox: [0, 0, 200, 200] as [number, number, number, number] }];
    expect(decidePress(ctx({ overlays: [under, over], hitboxes }), { x: 60, y: 60 })).toEqual({ kind: 'overlay', overlay: over });
    expect(decidePress(ctx({ overlays: [under, over], hitboxes }), { x: 10, y: 10 })).toEqual({ kind: 'overlay', overlay: under });
    expect(decidePress(ctx({ overlays: [under, over], hitboxes }), { x: 180, y: 180 })).toEqual({ kind: 'element', key: 'title' });
  });

  it('overlays are not pressed outside card mode', () => {
    const overlay: Overlay = { id: 1, type: 'text', x: 0.5, y: 0.5, _bbox: [0, 0, 100, 100] };
    expect(decidePress(ctx({ mode: 'map', overlays: [overlay] }), { x: 10, y: 10 }).kind).toBe('empty');
  });

  it('the later hit box wins: title over info, resize over move', () => {
    const elements = [
      { key: 'info', bbox: [0, 0, 100, 100] as [number, number, number, number] },
      { key: 'title', bbox: [50, 50, 100, 100] as [number, number, number, number] },
    ];
    expect(decidePress(ctx({ hitboxes: elements }), { x: 60, y: 60 })).toEqual({ kind: 'element', key: 'title' });
    const map = [
      { key: 'screen-move-7', bbox: [0, 0, 100, 100] as [number, number, number, number] },
      { key: 'screen-resize-7', bbox: [80, 80, 20, 20] as [number, number, number, number] },
    ];
    expect(decidePress(ctx({ mode: 'map', hitboxes: map }), { x: 90, y: 90 })).toEqual({ kind: 'surface', surface, drag: 'resize' });
    expect(decidePress(ctx({ mode: 'map', hitboxes: map }), { x: 50, y: 50 })).toEqual({ kind: 'surface', surface, drag: 'move' });
  });

  it('a box of a surface no longer on the open output starts nothing', () => {
    const map = [{ key: 'screen-move-99', bbox: [0, 0, 100, 100] as [number, number, number, number] }];
    expect(decidePress(ctx({ mode: 'map', hitboxes: map }), { x: 50, y: 50 }).kind).toBe('stale');
  });

  it.each([
    ['a second press within 400 ms opens the output', { id: 3, time: 700 }, 'openOutput'],
    ['400 ms is too late', { id: 3, time: 600 }, 'output'],
    ['500 ms apart starts a second drag', { id: 3, time: 500 }, 'output'],
    ['a press on another output does not count', { id: 4, time: 900 }, 'output'],
  ])('%s', (_name, lastOutputPress, kind) => {
    const hitboxes = [{ key: 'output-move-3', bbox: [0, 0, 1920, 1080] as [number, number, number, number] }];
    expect(decidePress(ctx({ mode: 'project', hitboxes, lastOutputPress }), { x: 5, y: 5 }).kind).toBe(kind);
  });
});

describe('cursorAt', () => {
  it('is "move" over anything pressable, "default" elsewhere', () => {
    const overlay: Overlay = { id: 1, type: 'text', x: 0.5, y: 0.5, _bbox: [0, 0, 10, 10] };
    const boxes = [{ key: 'ramp', bbox: [100, 100, 10, 10] as [number, number, number, number] }];
    expect(cursorAt('card', [overlay], boxes, { x: 5, y: 5 })).toBe('move');
    expect(cursorAt('map', [overlay], boxes, { x: 5, y: 5 })).toBe('default');
    expect(cursorAt('map', [], boxes, { x: 105, y: 105 })).toBe('move');
  });
});
