// The platform facilities the video pipeline uses, gathered so tests can
// stand in for them.
import { sessionDelays, type DelayCache } from './encoderDelay';

export interface FrameCanvas {
  canvas: CanvasImageSource;
  context: CanvasRenderingContext2D;
}

export interface CodecPlatform {
  VideoEncoder?: typeof VideoEncoder;
  AudioEncoder?: typeof AudioEncoder;
  /**
   * Only to measure the audio encoder's delay: a whole file decoded to the
   * samples of its first channel at `sampleRate`. Web Audio's file decoder,
   * not WebCodecs' AudioDecoder (WebKitGTK 2.50's takes the web process down
   * on its second AAC chunk).
   */
  decodeAudioFile?(file: ArrayBuffer, sampleRate: number): Promise<Float32Array>;
  /** The audio encoder's delays measured so far, by configuration. */
  encoderDelays: DelayCache;
  /** Readies the platform's media framework; called before any codec is asked for or made. */
  startCodecs?(): void;
  VideoFrame: typeof VideoFrame;
  AudioData: typeof AudioData;
  /** One drawing surface of width × height for every frame of a clip. */
  createCanvas(width: number, height: number): FrameCanvas;
  yieldToEventLoop(): Promise<void>;
  /** The largest clip, in bytes, the platform can hold in memory while it is built and handed over. */
  maxClipBytes: number;
}

/** Completes after one turn of the event loop, without any timer delay. */
export function yieldToEventLoop(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * A clip is built whole in memory: the encoded samples, the file in one
 * ArrayBuffer, the blob made from it and the host's copy of the bytes, so
 * the peak is three to four times the file. Measured here: WebKitGTK 2.50
 * refuses any ArrayBuffer above 4 GiB ("length too large"); Chromium 156
 * makes buffers up to the memory it can get (8 GiB on a 24 GB machine) but
 * refuses a blob part above 2 GiB. An estimate of 2 GiB leaves the file
 * room to overshoot its bitrate and still fit one WebKitGTK buffer.
 */
export const maxClipBytes = 2 ** 31;

export function browserCanvas(width: number, height: number): FrameCanvas {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error(`No 2D drawing surface of ${width}×${height} could be made.`);
  return { canvas, context };
}

/** Web Audio's file decoder: an offline context at the track's own rate, so nothing is resampled. */
export async function decodeAudioFile(file: ArrayBuffer, sampleRate: number): Promise<Float32Array> {
  const context = new OfflineAudioContext({ numberOfChannels: 1, length: 1, sampleRate });
  const buffer = await context.decodeAudioData(file);
  return buffer.getChannelData(0);
}

let mediaStarted = false;

/**
 * WebKitGTK 2.50 makes its WebCodecs encoders without starting GStreamer
 * first: unless something else has started it (a media element's type check,
 * Web Audio playing), the first VideoEncoder or AudioEncoder takes the web
 * process down. A media element's type check starts it, once per session;
 * elsewhere it only answers the question.
 */
export function startCodecs(): void {
  if (mediaStarted || typeof document === 'undefined') return;
  mediaStarted = true;
  document.createElement('video').canPlayType('video/mp4; codecs="avc1.640028"');
}

/** The page's own encoders; undefined members where the platform lacks them. */
export function browserPlatform(): CodecPlatform {
  const g = globalThis as Partial<typeof globalThis>;
  return {
    VideoEncoder: g.VideoEncoder,
    AudioEncoder: g.AudioEncoder,
    VideoFrame: g.VideoFrame!,
    AudioData: g.AudioData!,
    ...(g.OfflineAudioContext ? { decodeAudioFile } : {}),
    encoderDelays: sessionDelays,
    startCodecs,
    createCanvas: browserCanvas,
    yieldToEventLoop,
    maxClipBytes,
  };
}
