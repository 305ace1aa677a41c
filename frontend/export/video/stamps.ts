// Checks and corrections of the timestamps encoders put on their chunks.
import type { Mp4EncodedChunk } from '../mp4/index';
import { beepSampleRate } from './beep';
import { frameTimestamp, nearest } from './clip';

/** Samples in one AAC-LC frame: every chunk of the beep track holds this many. */
export const aacFrameSamples = 1024;

/**
 * Stamps AAC chunks from the running sample count instead of trusting the
 * encoder: some encoders (GStreamer's, under WebKitGTK) step 20 000 µs per
 * chunk although each holds 1024 samples, which would slide the beeps away
 * from their flash frames by 4 % of the elapsed time.
 */
export class AudioStamper {
  private samples = 0;

  stamp(chunk: Mp4EncodedChunk): Mp4EncodedChunk {
    const start = this.samples;
    this.samples += aacFrameSamples;
    const timestamp = nearest((start * 1_000_000) / beepSampleRate);
    const end = nearest((this.samples * 1_000_000) / beepSampleRate);
    return {
      type: chunk.type,
      timestamp,
      duration: end - timestamp,
      byteLength: chunk.byteLength,
      copyTo: (destination) => chunk.copyTo(destination),
    };
  }
}

/**
 * How far a video chunk's stamp may be from its frame's. GStreamer (under
 * WebKitGTK) carries stamps as nanoseconds and truncates on the way back, so
 * frame 201 of a 25 fps clip (8 040 000 µs) comes back as 8 039 999 µs.
 */
export const videoStampTolerance = 1;

/**
 * Follows the video chunks against the frames submitted: the k-th chunk must
 * carry frame k's timestamp (to within the encoder's rounding), and there
 * must be exactly as many chunks as frames. A clip with a frame missing,
 * doubled or moved is refused, never saved.
 */
export class VideoChunkCheck {
  delivered = 0;

  constructor(private readonly frames: number, private readonly fps: number) {}

  /** Checks the next chunk; the writer rounds its time to the track's frame units. */
  accept(chunk: { timestamp: number }): void {
    const k = this.delivered;
    if (k >= this.frames) {
      throw new Error(`The video encoder returned more frames than the ${this.frames} submitted (one stamped ${chunk.timestamp} µs).`);
    }
    const expected = frameTimestamp(k, this.fps);
    if (!(Math.abs(chunk.timestamp - expected) <= videoStampTolerance)) {
      throw new Error(`The video encoder returned frame ${k + 1} stamped ${chunk.timestamp} µs instead of ${expected} µs; the clip would not be frame-exact.`);
    }
    this.delivered = k + 1;
  }

  finish(): void {
    if (this.delivered !== this.frames) {
      throw new Error(`The video encoder returned ${this.delivered} of ${this.frames} frames; the clip would be incomplete.`);
    }
  }
}
