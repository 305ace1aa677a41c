import { describe, expect, it } from 'vitest';
import { frameRateOf } from '../render/index';
import { normalizeState } from './normalize';
import { deriveSurfaceCard } from './record';
import { cloneRecord } from './serialize';

// The frame rate is stored as the number picked (29.97) and read back as the
// exact fraction it stands for; projects and files written before the
// broadcast rates read as they always did.
describe('the frame rate and start timecode as stored', () => {
  it.each([23.976, 29.97, 59.94, 119.88, 24, 25, 30, 48, 50, 60, 100, 120])(
    '%d fps goes through a store write and read unchanged, with its exact rate', (fps) => {
      const open = normalizeState({ fps, timecodeStart: '01:00:00:00' });
      const stored = JSON.parse(JSON.stringify(cloneRecord(open))) as Record<string, unknown>;
      expect(stored.fps).toBe(fps);
      const reopened = normalizeState(stored);
      expect(reopened.fps).toBe(fps);
      expect(reopened.timecodeStart).toBe('01:00:00:00');
      expect(frameRateOf(reopened.fps)).toEqual(frameRateOf(fps));
    },
  );

  it('reads a record of today (no start timecode) as before, starting at 00:00:00:00', () => {
    const today = { width: 1280, height: 720, fps: 50, duration: 20, countDown: true, mode: 'card', project: { outputs: [] } };
    const state = normalizeState(cloneRecord(today));
    expect(state).toMatchObject({ width: 1280, height: 720, fps: 50, duration: 20, countDown: true, timecodeStart: '00:00:00:00', showTimecode: false });
  });

  it.each([
    [29.97002997, 29.97],
    ['59.94', 59.94],
    [30000 / 1001, 29.97],
    [12.5, 12.5],
    [0, 25],
    ['fast', 25],
  ])('a hand-written rate %j is stored as %d', (fps, stored) => {
    expect(normalizeState({ fps }).fps).toBe(stored);
  });

  it.each([
    ['01:00:00;00', '01:00:00:00'],
    ['1:2:3:4', '01:02:03:04'],
    ['25:00:00:00', '00:00:00:00'],
    [3600, '00:00:00:00'],
  ])('a start timecode %j is stored as %s', (timecodeStart, stored) => {
    expect(normalizeState({ timecodeStart }).timecodeStart).toBe(stored);
  });

  it('gives every surface the project\'s start timecode, never one of its own', () => {
    const state = normalizeState({
      timecodeStart: '10:00:00:00',
      project: { outputs: [{ id: 1, screens: [{ id: 2, w: 640, h: 360, card: { timecodeStart: '05:00:00:00', showTimecode: true } }] }] },
    });
    const surface = state.project.outputs[0]!.screens[0]!;
    expect(deriveSurfaceCard(state, surface)).toMatchObject({ timecodeStart: '10:00:00:00', showTimecode: true });
  });
});
