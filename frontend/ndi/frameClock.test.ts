import { describe, expect, it } from 'vitest';
import { startFrameClock, type ClockTimers } from './frameClock';

/** Timers on a clock of our own: each run comes `late(n)` ms after it was due. */
function lateTimers(late: (run: number) => number) {
  let time = 0;
  let runs = 0;
  let queued: { at: number; run: () => void; handle: number } | undefined;
  let handles = 0;
  const timers: ClockTimers = {
    setTimeout: (run, ms) => {
      queued = { at: time + ms + late(runs++), run, handle: ++handles };
      return queued.handle;
    },
    clearTimeout: (handle) => {
      if (queued?.handle === handle) queued = undefined;
    },
  };
  return {
    timers,
    now: () => time,
    /** Runs the queued timer if it is due by `until`; false when none is. */
    step(until: number): boolean {
      if (!queued || queued.at > until) return false;
      const { at, run } = queued;
      queued = undefined;
      time = at;
      run();
      return true;
    },
  };
}

function runFor(ms: number, late: (run: number) => number, period = 20) {
  const clock = lateTimers(late);
  const ticks: { frame: number; missed: number; at: number }[] = [];
  const frameClock = startFrameClock(0, period, clock.now, (frame, missed) => ticks.push({ frame, missed, at: clock.now() }), clock.timers);
  while (clock.step(ms));
  return { ticks, frameClock, clock };
}

describe('frame clock', () => {
  it.each([
    ['on time', () => 0],
    ['every run 0.6 ms late', () => 0.6],
    ['runs up to 15 ms late', (n: number) => (n * 7) % 16],
  ])('keeps 50 frames in a second at 20 ms, %s', (_label, late) => {
    const { ticks } = runFor(1000 + 16, late);
    expect(ticks.map((tick) => tick.frame)).toEqual(Array.from({ length: 50 }, (_, i) => i + 1));
    expect(ticks.every((tick) => tick.missed === 0)).toBe(true);
    // Lateness never adds up: each frame runs within its own slot.
    for (const tick of ticks) expect(tick.at - tick.frame * 20).toBeLessThan(20);
  });

  it('sends the latest frame due after a late run and says how many it left out', () => {
    const { ticks } = runFor(200, (n) => (n === 2 ? 65 : 0));
    expect(ticks.slice(0, 4)).toEqual([
      { frame: 1, missed: 0, at: 20 },
      { frame: 2, missed: 0, at: 40 },
      // Due at 60, ran at 125: frames 3 to 5 were due, 6 was not.
      { frame: 6, missed: 3, at: 125 },
      { frame: 7, missed: 0, at: 140 },
    ]);
  });

  it('stops, a run already queued included, and goes on after a tick that throws', () => {
    const clock = lateTimers(() => 0);
    const frames: number[] = [];
    const frameClock = startFrameClock(0, 40, clock.now, (frame) => {
      frames.push(frame);
      if (frame === 1) throw new Error('broken');
    }, clock.timers);
    expect(() => clock.step(40)).toThrow('broken');
    expect(clock.step(80)).toBe(true);
    frameClock.stop();
    expect(clock.step(1000)).toBe(false);
    expect(frames).toEqual([1, 2]);
  });
});
