// The NDI frame clock. A repeating browser timer sets each run from the time
// the last one ran, so every run's lateness is lost for good: at 50 fps the
// web view's interval timer ran about 48.5 times a second, and a source that
// promises 50 frames a second must deliver 50. Here frame n is due at
// origin + n × period, and each run is set for the next frame's due time.

export interface FrameClock {
  stop(): void;
}

export interface ClockTimers {
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export const browserTimers: ClockTimers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * Calls `tick(frame, missed)` for frames 1, 2, … from `origin`, one per
 * `period`, both in ms of `now`. A run that comes a whole period or more late
 * is for the latest frame due; `missed` says how many frames before it came
 * due without a run of their own.
 */
export function startFrameClock(
  origin: number,
  period: number,
  now: () => number,
  tick: (frame: number, missed: number) => void,
  timers: ClockTimers = browserTimers,
): FrameClock {
  let next = 1;
  let handle: unknown;
  let stopped = false;

  const schedule = () => {
    handle = timers.setTimeout(run, Math.max(0, origin + next * period - now()));
  };
  const run = () => {
    if (stopped) return;
    const due = Math.max(next, Math.floor((now() - origin) / period));
    const missed = due - next;
    next = due + 1;
    // Set before ticking: a tick that throws must not stop the clock.
    schedule();
    tick(due, missed);
  };
  schedule();
  return {
    stop() {
      stopped = true;
      timers.clearTimeout(handle);
    },
  };
}
