// While live sources stream, the show output has the page first: a playing
// preview draws only as often as leaves the sources their time. After a
// drawing that took `cost` ms it waits until the drawing is no more than
// `share` of the time since, and it skips while the output clock runs behind
// (up to `longestGap`, so the picture still moves). A drag draws at every
// frame: it must feel direct. Without streaming nothing changes.

/** What the live output tells the preview, each display frame. */
export interface OutputLoad {
  /** A source is streaming. */
  streaming: boolean;
  /** The output's frame clock runs late, or its frames wait for the host. */
  behind: boolean;
}

export interface Pacer {
  /** Whether to draw this display frame. */
  shouldDraw(stamp: number, load: OutputLoad | undefined, direct: boolean): boolean;
  /** A drawing was made at `stamp` and took `cost` ms of the page. */
  drew(stamp: number, cost: number): void;
  /** True while drawings were left out in the last second: the transport says so. */
  reduced(stamp: number): boolean;
}

export interface PacingOptions {
  share?: number;
  longestGap?: number;
}

export function createPacer({ share = 0.25, longestGap = 250 }: PacingOptions = {}): Pacer {
  let earliest = -Infinity;
  let latest = -Infinity;
  let lastSkip = -Infinity;
  let yielding = false;

  return {
    shouldDraw(stamp, load, direct) {
      yielding = Boolean(load?.streaming) && !direct;
      if (!yielding) return true;
      if (stamp >= latest || (stamp >= earliest && !load?.behind)) return true;
      lastSkip = stamp;
      return false;
    },
    drew(stamp, cost) {
      earliest = stamp + Math.max(0, cost) * (1 / share - 1);
      latest = stamp + longestGap;
    },
    reduced: (stamp) => yielding && stamp - lastSkip < 1000,
  };
}
