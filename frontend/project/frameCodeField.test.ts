import { describe, expect, it } from 'vitest';
import { cardFieldOrder } from '../render/index';
import { normalizeState } from './normalize';
import { cloneRecord } from './serialize';
import { cardFileData } from './storage/files';

// The frame code's flag came after the first stored projects and card files:
// those read as before (the code off), and the flag is written after every
// older field, so a file of before differs from one of after only at its end.
describe('the frame code flag in stored records', () => {
  const before = {
    title: 'SHOW', width: 1280, height: 720, fps: 50, duration: 20, mode: 'project',
    project: { outputs: [{ id: 1, name: 'LED', width: 1280, height: 720, screens: [{ id: 2, label: 'S/L', w: 640, h: 720, card: { title: 'L' } }] }] },
  };

  it('reads a record stored before it with the code off everywhere and every other field kept', () => {
    const state = normalizeState(cloneRecord(before));
    expect(state).toMatchObject({ title: 'SHOW', width: 1280, height: 720, fps: 50, duration: 20, mode: 'project', showFrameCode: false });
    expect(state.project.outputs[0]!.screens[0]!.card).toMatchObject({ title: 'L', showFrameCode: false });
  });

  it('is written after every older field: last of the state, of a surface\'s card and of a card file', () => {
    const state = normalizeState(cloneRecord(before));
    expect(Object.keys(state).at(-1)).toBe('showFrameCode');
    expect(Object.keys(state.project.outputs[0]!.screens[0]!.card).at(-1)).toBe('showFrameCode');
    const file = cardFileData(state);
    expect(Object.keys(file)).toEqual(cardFieldOrder);
    expect(Object.keys(file).slice(-3)).toEqual(['width', 'height', 'showFrameCode']);
  });

  it('keeps a ticked flag through a store write and read', () => {
    const state = normalizeState({ ...cloneRecord(before), showFrameCode: true, layout: { frameCode: { x: 0.5, y: 0.1 } } });
    const reopened = normalizeState(JSON.parse(JSON.stringify(cloneRecord(state))) as unknown);
    expect(reopened.showFrameCode).toBe(true);
    expect(reopened.layout.frameCode).toEqual({ x: 0.5, y: 0.1 });
  });
});
