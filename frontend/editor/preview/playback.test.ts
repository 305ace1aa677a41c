import { describe, expect, it } from 'vitest';
import { makeOutput, normalizeState, type SurfaceRecord } from '../../project';
import { advanceClock, beepWanted, formatTime, readoutText, type Clock } from './playback';

describe('formatTime', () => {
  it.each([
    [3.52, 25, '03:13'],
    [125.0, 25, '125:00'],
    [0, 25, '00:00'],
    [9.999999, 25, '09:24'],
    [1 + 29 / 30, 30, '01:29'],
    [0.5, 60, '00:30'],
    [1.0005, 29.97, '00:29'], // second 1 begins with frame 30, at 1.001 s
    [1.001, 29.97, '01:00'],
    [32.99998, 29.97, '33:00'], // second 33 with frame 989, at 32.99997 s
  ])('%s s at %s fps → %s', (t, fps, text) => {
    expect(formatTime(t, fps)).toBe(text);
  });

  it('the readout adds the loop length', () => {
    expect(readoutText(3.52, 10, 25)).toBe('03:13 / 10s');
  });
});

describe('advanceClock', () => {
  const start: Clock = { playhead: 0, lastStamp: 1000, lastSecond: -1 };
  const input = { playing: true, exporting: false, duration: 10, beepWanted: () => true };

  it('advances by the frame time and wraps at the loop end, beeping at second 0', () => {
    const { clock, beep } = advanceClock({ playhead: 9.99, lastStamp: 1000, lastSecond: 9 }, 1020, input);
    expect(clock.playhead).toBeCloseTo(0.01, 9);
    expect(clock.lastSecond).toBe(0);
    expect(beep).toBe(true);
  });

  it('beeps when entering a new second, not within one', () => {
    const first = advanceClock(start, 1016, input);
    expect(first.beep).toBe(true); // the first frame enters second 0
    const second = advanceClock(first.clock, 1032, input);
    expect(second.beep).toBe(false);
    const next = advanceClock({ playhead: 0.99, lastStamp: 0, lastSecond: 0 }, 20, input);
    expect(next.beep).toBe(true);
  });

  it('holds the time while paused and puts it just under a shortened loop', () => {
    const { clock, beep } = advanceClock({ playhead: 8, lastStamp: 1000, lastSecond: 8 }, 2000, { ...input, playing: false, duration: 5 });
    expect(clock.playhead).toBe(5 - 0.000001);
    expect(clock.lastSecond).toBe(4);
    expect(clock.lastStamp).toBe(2000);
    expect(beep).toBe(false);
  });

  it('stands still and stays silent while exporting, but keeps the frame stamp', () => {
    const { clock, beep } = advanceClock({ playhead: 2.9, lastStamp: 1000, lastSecond: 2 }, 1500, { ...input, exporting: true });
    expect(clock.playhead).toBe(2.9);
    expect(clock.lastStamp).toBe(1500);
    expect(beep).toBe(false);
    // Resuming continues from the new stamp, without a jump.
    expect(advanceClock(clock, 1516, input).clock.playhead).toBeCloseTo(2.916, 9);
  });

  it('a scrub into another second while paused does not beep on resume within it', () => {
    // Paused frames keep lastSecond in step with the scrubbed playhead.
    const paused = advanceClock({ playhead: 6.5, lastStamp: 1000, lastSecond: 2 }, 1016, { ...input, playing: false });
    expect(paused.beep).toBe(false);
    expect(advanceClock(paused.clock, 1032, input).beep).toBe(false);
  });

  it('at 29.97 beeps on the frame that begins a second, as the flash does, not on the whole second of time', () => {
    const at29 = { ...input, duration: 60, fps: 29.97 };
    // Second 1 begins with frame 30, at 1.001 s; second 33 with frame 989, at 32.99997 s.
    const before = advanceClock({ playhead: 0.99, lastStamp: 0, lastSecond: 0 }, 10.5, at29);
    expect([before.clock.playhead, before.beep]).toEqual([expect.closeTo(1.0005, 9), false]);
    expect(advanceClock(before.clock, 11, at29).beep).toBe(true);
    const early = advanceClock({ playhead: 32.99, lastStamp: 0, lastSecond: 32 }, 9.99, at29);
    expect([early.clock.lastSecond, early.beep]).toEqual([33, true]);
  });

  it('does not beep when no drawn card wants it', () => {
    expect(advanceClock(start, 1016, { ...input, beepWanted: () => false }).beep).toBe(false);
  });
});

describe('beepWanted', () => {
  function withFlash(on: boolean): SurfaceRecord {
    return { id: 2, label: 'S', x: 0, y: 0, w: 100, h: 100, color: '#fff', card: { syncFlash: on } as SurfaceRecord['card'] };
  }
  const state = normalizeState({});
  const flashing = { ...makeOutput(1, 'A'), screens: [withFlash(false), withFlash(true)] };
  const quiet = { ...makeOutput(2, 'B'), screens: [withFlash(false)] };
  state.project.outputs = [quiet, flashing];

  it.each([
    ['project: any surface of any output', 'project', null, false, true],
    ['map: a surface of the open output', 'map', flashing, false, true],
    ['map: not another output\'s surface', 'map', quiet, true, false],
    ['card: the active card', 'card', null, true, true],
    ['card: not the surfaces', 'card', flashing, false, false],
  ] as const)('%s', (_name, mode, active, cardFlash, expected) => {
    expect(beepWanted(mode, state, active, () => ({ syncFlash: cardFlash }))).toBe(expected);
  });
});
