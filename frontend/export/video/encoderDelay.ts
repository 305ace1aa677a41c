// The AAC encoder's delay: how many samples of priming come out ahead of the
// first sample fed in. Encoders differ (GStreamer's voaacenc, FFmpeg's,
// Apple's), so it is measured on the platform by a round trip through its
// own encoder and decoder instead of being taken from a table.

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

/** The parts of the platform a round trip needs. */
export interface RoundTripPlatform {
  AudioEncoder?: typeof AudioEncoder;
  AudioDecoder?: typeof AudioDecoder;
  AudioData: typeof AudioData;
}

/**
 * Encodes the probe with `config`, decodes it again and returns the encoder's
 * delay in samples; null when the platform has no decoder for it or the
 * round trip fails or gives no clear answer.
 */
export async function measureEncoderDelay(platform: RoundTripPlatform, config: AudioEncoderConfig): Promise<number | null> {
  const { AudioEncoder: encoderClass, AudioDecoder: decoderClass } = platform;
  if (!encoderClass || !decoderClass) return null;
  let encoder: AudioEncoder | null = null;
  let decoder: AudioDecoder | null = null;
  try {
    const chunks: EncodedAudioChunk[] = [];
    let decoderConfig: AudioDecoderConfig | undefined;
    let failure: unknown = null;
    encoder = new encoderClass({
      output: (chunk, metadata) => {
        chunks.push(chunk);
        if (metadata?.decoderConfig) decoderConfig ??= metadata.decoderConfig;
      },
      error: (error) => { failure ??= error; },
    });
    encoder.configure(config);
    const probe = delayProbe();
    // Silence after the probe: an encoder that keeps its last frames back on
    // flush still gives out all of the probe.
    const input = new Float32Array(probe.length + maxDelay);
    input.set(probe);
    const data = new platform.AudioData({
      format: 'f32-planar', sampleRate: config.sampleRate, numberOfFrames: input.length, numberOfChannels: 1, timestamp: 0, data: input,
    });
    try {
      encoder.encode(data);
    } finally {
      data.close();
    }
    await encoder.flush();
    if (failure || !decoderConfig) return null;
    const base = { codec: config.codec, sampleRate: config.sampleRate, numberOfChannels: config.numberOfChannels };
    const decoderSetup: AudioDecoderConfig = { ...base, ...decoderConfig };
    if (!(await decoderClass.isConfigSupported(decoderSetup)).supported) return null;
    const parts: Float32Array[] = [];
    decoder = new decoderClass({
      output: (audio) => {
        try {
          const part = new Float32Array(audio.numberOfFrames);
          audio.copyTo(part, { planeIndex: 0, format: 'f32-planar' });
          parts.push(part);
        } finally {
          audio.close();
        }
      },
      error: (error) => { failure ??= error; },
    });
    decoder.configure(decoderSetup);
    for (const chunk of chunks) decoder.decode(chunk);
    await decoder.flush();
    if (failure) return null;
    const decoded = new Float32Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      decoded.set(part, at);
      at += part.length;
    }
    return findDelay(probe, decoded);
  } catch {
    return null;
  } finally {
    if (encoder && encoder.state !== 'closed') encoder.close();
    if (decoder && decoder.state !== 'closed') decoder.close();
  }
}
