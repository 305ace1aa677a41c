// exportMP4: one loop of a drawing routine as an H.264 clip with an optional
// AAC sync beep, muxed in memory.
import { MemoryTarget, Mp4Writer } from '../mp4/index';
import { aacConfig, audioBlocks, beepSampleRate, encoderFeed, makeBeep } from './beep';
import { within } from './encoderDelay';
import { frameTime, rateValue } from '../../render/index';
import { frameDuration, frameTimestamp, isKeyFrame, planClip, type ClipPlan } from './clip';
import { unsupportedText } from './limits';
import { defaultPlatform } from './hostPlatform';
import type { CodecPlatform } from './platform';
import { AudioStamper, VideoChunkCheck } from './stamps';

export interface Mp4Request {
  width: number;
  height: number;
  fps: number;
  duration: number;
  withBeep: boolean;
  /** Paints one whole frame at the given time (seconds) and frame size. */
  draw(context: CanvasRenderingContext2D, time: number, width: number, height: number): void;
  /**
   * Stops the clip within a frame when aborted: the encoders are closed and
   * the call rejects with the signal's reason.
   */
  signal?: AbortSignal;
}

export interface Mp4Result {
  blob: Blob;
  /** The file has the beep track. */
  audio: boolean;
  /** A beep was wanted but the platform could not encode it. */
  audioSkipped: boolean;
  /**
   * The file has the beep track but the encoder's delay could not be
   * measured: the track starts with the priming, so each beep lags its flash.
   */
  audioDelayUnknown?: boolean;
}

/**
 * Silence fed past the beep where the encoder's delay is unknown: at least
 * the priming of common AAC encoders (1024 to 2112 samples), so an encoder
 * that keeps its last `delay` samples back still gives out the whole beep.
 */
const unmeasuredPriming = 2112;

/**
 * How long a finished video waits for the encoder-delay measurement (which
 * runs beside it) before the beep is encoded without it.
 */
export const delayWait = 500;

const megabytes = (bytes: number) => (bytes / 1e6).toFixed(0);

/** Refuses, before any encoder exists, a clip that would be empty or too large to build in memory. */
export function checkClipPlan(plan: ClipPlan, duration: number, maxClipBytes: number): void {
  if (!(plan.frames > 0)) {
    throw new Error(`A loop of ${duration} s at ${plan.fps} fps holds no whole frame; nothing to encode.`);
  }
  const estimate = (plan.bitrate * duration) / 8;
  if (estimate > maxClipBytes) {
    throw new Error(
      `This clip would take about ${megabytes(estimate)} MB (${plan.bitrate / 1e6} Mbit/s for ${duration} s), `
      + `more than can be built in memory here (${megabytes(maxClipBytes)} MB). Export a shorter loop or a smaller size.`,
    );
  }
}

async function audioSupported(platform: CodecPlatform): Promise<boolean> {
  if (!platform.AudioEncoder) return false;
  try {
    return (await platform.AudioEncoder.isConfigSupported(aacConfig)).supported === true;
  } catch {
    return false;
  }
}

export async function exportMP4(
  request: Mp4Request,
  onProgress?: (fraction: number) => void,
  chosen?: CodecPlatform,
): Promise<Mp4Result> {
  const platform = chosen ?? (await defaultPlatform());
  if (!platform.VideoEncoder) {
    throw new Error('WebCodecs is not supported in this browser. Use Chrome, Edge or Safari 16.4+.');
  }
  const plan = planClip(request);
  const { width: W, height: H, fps, rate, frames: N } = plan;
  const { signal } = request;
  checkClipPlan(plan, request.duration, platform.maxClipBytes);
  signal?.throwIfAborted();
  platform.startCodecs?.();

  const videoConfig: VideoEncoderConfig = { codec: plan.codec, width: W, height: H, bitrate: plan.bitrate, framerate: rateValue(rate) };
  const support = await platform.VideoEncoder.isConfigSupported(videoConfig);
  if (!support.supported) throw new Error(unsupportedText(plan));

  const audio = request.withBeep && (await audioSupported(platform));
  // The encoder's priming, skipped by an edit list so each beep starts on its
  // flash frame. Measured once per session, beside the video; where it is not
  // known in time the track starts with the priming, as encoded.
  const measuring = audio ? platform.encoderDelays.delay(platform, aacConfig) : null;
  const beep = audio ? makeBeep(fps, request.duration) : null;

  const target = new MemoryTarget();
  const writer = new Mp4Writer({
    target,
    // A whole rate is the track's clock as it always was; 29.97 counts 30000 units a second, 1001 a frame.
    video: { codec: 'avc', width: W, height: H, frameRate: rate.den === 1 ? rate.num : rate },
    ...(audio ? { audio: { codec: 'aac' as const, sampleRate: beepSampleRate, numberOfChannels: 1 } } : {}),
    fastStart: 'in-memory',
  });

  // The first failure wins: an encoder's error, or a chunk the checks or the writer refused.
  let failure: unknown = null;
  const fail = (error: unknown) => { failure ??= error; };
  const throwIfFailed = () => { if (failure) throw failure; };

  const check = new VideoChunkCheck(N, fps);
  const encoder = new platform.VideoEncoder({
    output: (chunk, metadata) => {
      if (failure) return;
      try {
        check.accept(chunk);
        writer.addVideoChunk(chunk, metadata ?? undefined);
      } catch (error) {
        fail(error);
      }
    },
    error: fail,
  });
  let frameCanvas: CanvasImageSource | undefined;
  try {
    encoder.configure(videoConfig);
    const { canvas, context } = platform.createCanvas(W, H);
    frameCanvas = canvas;
    const duration = frameDuration(fps);
    for (let k = 0; k < N; k++) {
      throwIfFailed();
      signal?.throwIfAborted();
      request.draw(context, frameTime(k, rate), W, H);
      const frame = new platform.VideoFrame(canvas, { timestamp: frameTimestamp(k, fps), duration });
      try {
        encoder.encode(frame, { keyFrame: isKeyFrame(k, fps) });
      } finally {
        frame.close();
      }
      while (encoder.encodeQueueSize > 4) {
        await platform.yieldToEventLoop();
        signal?.throwIfAborted();
      }
      if (k % 5 === 0) {
        onProgress?.(k / N);
        await platform.yieldToEventLoop();
      }
    }
    await encoder.flush();
    signal?.throwIfAborted();
  } catch (error) {
    // A cancel says so; an encoder that reported an error also rejects what
    // follows, and its own message says more.
    throw signal?.aborted ? signal.reason : failure ?? error;
  } finally {
    if (encoder.state !== 'closed') encoder.close();
    release(frameCanvas);
  }
  throwIfFailed();
  check.finish();

  const delay = measuring ? await within(measuring, delayWait) : null;
  if (beep) {
    if (delay) writer.skipAudioPriming(delay, beep.length);
    await encodeBeep(platform, writer, encoderFeed(beep, delay ?? unmeasuredPriming), fail, signal);
  }
  signal?.throwIfAborted();
  throwIfFailed();

  writer.finalize();
  onProgress?.(1);
  return {
    blob: fileBlob(target.buffer!), audio, audioSkipped: request.withBeep && !audio, audioDelayUnknown: audio && !delay,
  };
}

/** Gives back a frame canvas's pixels at once rather than whenever it is collected (8K frames hold 130 MB). */
function release(canvas: CanvasImageSource | undefined): void {
  if (canvas && 'width' in canvas && 'height' in canvas && typeof canvas.width === 'number') {
    (canvas as { width: number; height: number }).width = 0;
    (canvas as { width: number; height: number }).height = 0;
  }
}

/** Chromium refuses a blob part above 2 GiB: a file that overshoots its estimate goes in in 1 GiB parts. */
const blobPart = 2 ** 30;

function fileBlob(buffer: ArrayBuffer): Blob {
  const parts: BlobPart[] = [];
  for (let at = 0; at < buffer.byteLength; at += blobPart) parts.push(new Uint8Array(buffer, at, Math.min(blobPart, buffer.byteLength - at)));
  return new Blob(parts.length === 1 ? [buffer] : parts, { type: 'video/mp4' });
}

async function encodeBeep(
  platform: CodecPlatform, writer: Mp4Writer, samples: Float32Array<ArrayBuffer>, fail: (error: unknown) => void, signal?: AbortSignal,
): Promise<void> {
  const stamper = new AudioStamper();
  let failed = false;
  const encoder = new platform.AudioEncoder!({
    output: (chunk, metadata) => {
      if (failed) return;
      try {
        writer.addAudioChunk(stamper.stamp(chunk), metadata ?? undefined);
      } catch (error) {
        failed = true;
        fail(error);
      }
    },
    error: (error) => { failed = true; fail(error); },
  });
  try {
    encoder.configure(aacConfig);
    for (const block of audioBlocks(samples)) {
      signal?.throwIfAborted();
      const data = new platform.AudioData({
        format: 'f32-planar',
        sampleRate: beepSampleRate,
        numberOfFrames: block.samples.length,
        numberOfChannels: 1,
        timestamp: block.timestamp,
        data: block.samples,
      });
      try {
        encoder.encode(data);
      } finally {
        data.close();
      }
    }
    await encoder.flush();
  } catch (error) {
    fail(error);
  } finally {
    if (encoder.state !== 'closed') encoder.close();
  }
}
