// The sync beep: a 1 kHz burst one frame long on every whole second, starting
// with the frame that carries the second's flash: at whole rates sample
// s × 48 000 of the audio and frame s × fps of the video share a time; at
// 29.97 the burst of second 1 starts with frame 30, at 1.001 s.
import { frameRateOf, frameTime, secondFrame } from '../../render/index';
import { nearest } from './clip';

export const beepSampleRate = 48_000;

/** Mono AAC-LC at 48 kHz, 96 kbit/s. */
export const aacConfig = {
  codec: 'mp4a.40.2',
  sampleRate: beepSampleRate,
  numberOfChannels: 1,
  bitrate: 96_000,
} as const;

/** The beep track of one loop; it ends 0.1 s before the video. */
export function makeBeep(fps: number, duration: number): Float32Array<ArrayBuffer> {
  const length = Math.max(0, nearest(beepSampleRate * duration) - 4800);
  const samples = new Float32Array(length);
  const rate = frameRateOf(fps);
  const burst = nearest((beepSampleRate * rate.den) / rate.num);
  for (let s = 0; s < duration; s++) {
    const start = nearest(frameTime(secondFrame(s, rate), rate) * beepSampleRate);
    for (let k = 0; k < burst && start + k < length; k++) {
      // 2 ms rise, 4 ms fall: no click at either end.
      const envelope = Math.min(1, k / 96, (burst - k) / 192);
      samples[start + k] = Math.sin((2 * Math.PI * 1000 * k) / beepSampleRate) * 0.3 * envelope;
    }
  }
  return samples;
}

export interface AudioBlock {
  /** First sample of the block within the track. */
  offset: number;
  /** Microseconds. */
  timestamp: number;
  samples: Float32Array<ArrayBuffer>;
}

/** The track cut into one-second blocks from its start; the last one holds the rest. */
export function audioBlocks(samples: Float32Array<ArrayBuffer>): AudioBlock[] {
  const blocks: AudioBlock[] = [];
  for (let offset = 0; offset < samples.length; offset += beepSampleRate) {
    blocks.push({
      offset,
      timestamp: nearest((offset / beepSampleRate) * 1_000_000),
      samples: samples.subarray(offset, Math.min(samples.length, offset + beepSampleRate)),
    });
  }
  return blocks;
}

/** Samples in one AAC-LC frame. */
export const aacFrameLength = 1024;

/**
 * What the encoder is fed: the track, then silence up to the whole AAC frame
 * that holds its last sample once the encoder's `delay` samples of priming
 * are ahead of it. Some encoders (GStreamer's voaacenc) give out only whole
 * frames of input and keep the last `delay` samples back, so without this the
 * file would end short of the track.
 */
export function encoderFeed(track: Float32Array<ArrayBuffer>, delay: number): Float32Array<ArrayBuffer> {
  const length = Math.ceil((track.length + delay) / aacFrameLength) * aacFrameLength;
  const feed = new Float32Array(length);
  feed.set(track);
  return feed;
}
