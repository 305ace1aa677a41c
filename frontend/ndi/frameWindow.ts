// A sender's window of frames on their way to the host, and what a tick may
// do with it.

/**
 * Frames a sender may have on their way to the host before a tick skips it.
 * A frame normally takes 7-20 ms from tick to answer; now and then it takes
 * 40-70 ms on a busy machine (a slow read-back, the page's main thread held
 * up), and at 50 fps a window of four rides that out where windows of two
 * and three still dropped frames. Two 1080p senders then fill the host's
 * frame region (`frameRegion.slots` of the protocol) at most. The host answers a frame once
 * its sender is done with it, so its own queue (the send under way and two
 * frames waiting) is inside this window.
 */
export const maxFramesInFlight = 4;

/** What a tick does with a sender's frame. */
export type Admission = 'send' | 'hold' | 'skip';

export class FrameWindow {
  /** Frames sent whose answer has not come yet. */
  inFlight = 0;
  /** Its first frame has been answered. */
  streaming = false;
  /** The host skipped its last frame answered: the runtime takes frames slower than they come. */
  private runtimeBound = false;

  /**
   * A sender's first frame pays for the first drawing at its size and for
   * setting up its way to the host (up to a second for 3840 × 2160): until it
   * is answered the source has not begun, nothing is missing from it, and no
   * frames queue up behind it to arrive stale (`hold`). Once under way, a
   * full window leaves the frame out (`skip`): queueing more would only grow
   * memory and delay. So does a sender whose runtime is slower than the
   * frame rate, until its runtime has taken a frame: each frame drawn
   * meanwhile would only replace the one waiting for the runtime, and the
   * drawing, read-back and copies of frames never sent cost the page what
   * the editor needs.
   */
  admit(): Admission {
    if (!this.streaming && this.inFlight > 0) return 'hold';
    if (this.runtimeBound && this.inFlight > 0) return 'skip';
    return this.inFlight >= maxFramesInFlight ? 'skip' : 'send';
  }

  sent(): void {
    this.inFlight += 1;
  }

  /** A frame's answer: `skipped` when the host left it out for a newer one; refused frames count as taken. */
  answered(outcome: 'sent' | 'skipped' = 'sent'): void {
    this.inFlight -= 1;
    this.streaming = true;
    this.runtimeBound = outcome === 'skipped';
  }

  /** How many of a run of late frames this window takes (the newest): a source not yet begun takes one at most. */
  room(): number {
    if (this.streaming) return maxFramesInFlight - this.inFlight;
    return this.inFlight === 0 ? 1 : 0;
  }
}

/**
 * The page was too busy to tick for `missed` frames: they go out anyway,
 * late, as many as a window holds (the newest); the older ones are lost.
 */
export function lateFrames(missed: number): { late: number; lost: number } {
  const late = Math.min(missed, maxFramesInFlight - 1);
  return { late, lost: missed - late };
}
