// While live sources stream, the show output has the page first: a playing
// preview draws only as often as leaves the sources their time. A drawing's
// cost is what the page spent on it, including the rendering of the window
// that follows it (in WebKitGTK the canvas is rasterised and scaled then: for
// the project canvas about 40-50 ms against 7-9 ms of script, measured in the
// real editor), so the preview draws at most `streamingRate` times a second;
// a drawing that cost `cost` ms waits until it is no more than `share` of the
// time since; and while the output runs behind (its clock late, its frames
// skipped) the preview waits, up to `longestGap`, so the picture still moves
// now and then. A drag draws at every frame: it must feel direct. Without
// streaming nothing changes.

/** What the live output tells the preview, each display frame. */
export interface OutputLoad {
  /** A source is streaming. */
  streaming: boolean;
  /** The output's frame clock runs late, or its frames were skipped or wait for the host. */
  behind: boolean;
}

export interface Pacer {
  /** Whether to draw this display frame. */
  shouldDraw(stamp: number, load: OutputLoad | undefined, direct: boolean): boolean;
  /** A drawing was made at `stamp` and took `cost` ms of the page. */
  drew(stamp: number, cost: number): void;
  /** The page was free again `cost` ms after the last drawing began: its rendering included. */
  settled(cost: number): void;
  /** True while drawings were left out in the last second: the transport says so. */
  reduced(stamp: number): boolean;
}

export interface PacingOptions {
  share?: number;
  streamingRate?: number;
  longestGap?: number;
}

export function createPacer({ share = 0.25, streamingRate = 10, longestGap = 1000 }: PacingOptions = {}): Pacer {
  let last = -Infinity;
  let cost = 0;
  let lastSkip = -Infinity;
  let yielding = false;

  return {
    shouldDraw(stamp, load, direct) {
      yielding = Boolean(load?.streaming) && !direct;
      if (!yielding) return true;
      const since = stamp - last;
      const earliest = Math.max(1000 / streamingRate, cost * (1 / share - 1));
      if (since >= longestGap || (since >= earliest && !load?.behind)) return true;
      lastSkip = stamp;
      return false;
    },
    drew(stamp, took) {
      last = stamp;
      cost = Math.max(0, took);
    },
    settled(took) {
      cost = Math.max(cost, took);
    },
    reduced: (stamp) => yielding && stamp - lastSkip < 1000,
  };
}
