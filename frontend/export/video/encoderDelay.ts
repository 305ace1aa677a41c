// The AAC encoder's delay: how many samples of priming come out ahead of the
// first sample fed in. Encoders differ (GStreamer's voaacenc, FFmpeg's,
// Apple's), so it is measured on the platform: a probe goes through its own
// encoder into a small file of our writer's, which the platform's file
// decoder reads back. The WebCodecs AudioDecoder is not used: WebKitGTK
// 2.50's takes the web process down on its second chunk.
import { MemoryTarget, Mp4Writer, type Mp4ChunkMetadata, type Mp4EncodedChunk } from '../mp4/index';
import { AudioStamper } from './stamps';

/** Samples of silence ahead of the probe's noise burst. */
const probeLead = 2048;
/** Length of the noise burst: broadband, so its correlation has one sharp peak. */
const probeBurst = 2048;
/** The whole probe: lead, burst and a tail that lets the burst drain out. */
export const probeLength = 16 * 1024;
/** The largest delay looked for, in samples. */
export const maxDelay = 8192;

/** Deterministic noise burst after a silent lead; everything else silent. */
export function delayProbe(): Float32Array<ArrayBuffer> {
  const samples = new Float32Array(probeLength);
  let state = 0x2545f491;
  for (let k = 0; k < probeBurst; k++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    samples[probeLead + k] = ((state / 2 ** 32) * 2 - 1) * 0.3;
  }
  return samples;
}

/**
 * The lag at which `decoded` best matches `reference` (decoded[n + lag] ≈
 * reference[n]), searched from 0 to `limit`; null when no lag matches
 * convincingly (normalised correlation below one half).
 */
export function findDelay(reference: Float32Array, decoded: Float32Array, limit = maxDelay): number | null {
  let first = 0;
  while (first < reference.length && reference[first] === 0) first++;
  let last = reference.length;
  while (last > first && reference[last - 1] === 0) last--;
  if (first >= last) return null;
  let referenceEnergy = 0;
  for (let n = first; n < last; n++) referenceEnergy += reference[n]! * reference[n]!;
  let best: number | null = null;
  let bestScore = 0.5;
  for (let lag = 0; lag <= limit && last + lag <= decoded.length; lag++) {
    let product = 0;
    let energy = 0;
    for (let n = first; n < last; n++) {
      const value = decoded[n + lag]!;
      product += reference[n]! * value;
      energy += value * value;
    }
    if (energy === 0) continue;
    const score = product / Math.sqrt(referenceEnergy * energy);
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

/** The parts of the platform a measurement needs. */
export interface DelayPlatform {
  AudioEncoder?: typeof AudioEncoder;
  AudioData: typeof AudioData;
  /**
   * Decodes a whole media file to the samples of its first channel at
   * `sampleRate`, as written (no priming trimmed: the probe file has no edit
   * list); absent where the platform has no such decoder.
   */
  decodeAudioFile?(file: ArrayBuffer, sampleRate: number): Promise<Float32Array>;
}

/** The encoder's output for one input, as the writer takes it. */
export interface EncodedAudio {
  chunks: Mp4EncodedChunk[];
  metadata: (Mp4ChunkMetadata | undefined)[];
}

/** Everything the probe encoder gives out for the probe, then silence up to `maxDelay`; null when it fails. */
async function encodeProbe(platform: DelayPlatform, config: AudioEncoderConfig): Promise<EncodedAudio | null> {
  const encoderClass = platform.AudioEncoder!;
  const out: EncodedAudio = { chunks: [], metadata: [] };
  let failure: unknown = null;
  const encoder = new encoderClass({
    output: (chunk, metadata) => {
      out.chunks.push(chunk);
      out.metadata.push(metadata ?? undefined);
    },
    error: (error) => { failure ??= error; },
  });
  try {
    encoder.configure(config);
    // Silence after the probe: an encoder that keeps its last frames back on
    // flush still gives out all of the probe.
    const input = new Float32Array(probeLength + maxDelay);
    input.set(delayProbe());
    const data = new platform.AudioData({
      format: 'f32-planar', sampleRate: config.sampleRate, numberOfFrames: input.length, numberOfChannels: 1, timestamp: 0, data: input,
    });
    try {
      encoder.encode(data);
    } finally {
      data.close();
    }
    await encoder.flush();
  } finally {
    if (encoder.state !== 'closed') encoder.close();
  }
  return failure || out.chunks.length === 0 ? null : out;
}

/**
 * An audio-only MP4 of the encoded probe, stamped from the sample count like
 * the beep track and without an edit list, so a decoder gives back the
 * encoder's priming too.
 */
export function probeFile(encoded: EncodedAudio, config: AudioEncoderConfig): ArrayBuffer {
  const target = new MemoryTarget();
  const writer = new Mp4Writer({
    target,
    audio: { codec: 'aac', sampleRate: config.sampleRate, numberOfChannels: config.numberOfChannels },
    fastStart: 'in-memory',
  });
  const stamper = new AudioStamper();
  encoded.chunks.forEach((chunk, k) => writer.addAudioChunk(stamper.stamp(chunk), encoded.metadata[k]));
  writer.finalize();
  return target.buffer!;
}

/**
 * The encoder's delay in samples for `config`, by the probe's round trip
 * through the platform's encoder, our writer and the platform's file
 * decoder; null when any step is missing or fails, or the answer is unclear.
 */
export async function measureEncoderDelay(platform: DelayPlatform, config: AudioEncoderConfig): Promise<number | null> {
  if (!platform.AudioEncoder || !platform.decodeAudioFile || config.numberOfChannels !== 1) return null;
  try {
    const encoded = await encodeProbe(platform, config);
    if (!encoded) return null;
    const decoded = await platform.decodeAudioFile(probeFile(encoded, config), config.sampleRate);
    return findDelay(delayProbe(), decoded);
  } catch {
    return null;
  }
}

/**
 * Encoder delays measured in this session, one per configuration: the probe
 * runs once, and an export that comes while it runs waits for the same answer.
 * A failed measurement is kept too, so later exports do not pay for it again.
 */
export class DelayCache {
  private readonly measured = new Map<string, Promise<number | null>>();

  constructor(private readonly measure: typeof measureEncoderDelay = measureEncoderDelay) {}

  delay(platform: DelayPlatform, config: AudioEncoderConfig): Promise<number | null> {
    const key = JSON.stringify([config.codec, config.sampleRate, config.numberOfChannels, config.bitrate ?? null]);
    let delay = this.measured.get(key);
    if (!delay) {
      delay = this.measure(platform, config).catch(() => null);
      this.measured.set(key, delay);
    }
    return delay;
  }
}

/** The session's own cache. */
export const sessionDelays = new DelayCache();

/** The value of `promise` if it settles within `ms`, else null (it goes on, for the cache). */
export function within<T>(promise: Promise<T | null>, ms: number): Promise<T | null> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), ms);
    promise.then(
      (value) => { clearTimeout(timer); resolve(value); },
      () => { clearTimeout(timer); resolve(null); },
    );
  });
}
