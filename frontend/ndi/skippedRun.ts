// The "frames skipped (host busy)" count of the status line.

/**
 * Frames skipped in the current streaming run. A run begins when the first
 * source starts after none streamed and ends when the last one stops (the
 * splash, a closed project, every box unticked, the runtime lost): the count
 * is zero at both ends, so a past run never shows as the present one.
 * Senders restarted inside a run (a rename, a new frame rate, a new size)
 * keep it: the run goes on.
 */
export class SkippedRun {
  private count = 0;
  private streaming = false;

  get skipped(): number {
    return this.count;
  }

  /** Called with the number of active senders after every change of them. */
  follow(senders: number): void {
    const streaming = senders > 0;
    if (streaming !== this.streaming) this.count = 0;
    this.streaming = streaming;
  }

  /** Counts `frames` skipped; an answer that comes after its run ended counts for nothing. */
  add(frames: number): void {
    if (this.streaming) this.count += frames;
  }
}
