// Stand-ins for the platform's encoders: they deliver chunks on the next
// yield, like the real ones, and can be told to misbehave.
import { makeChunk } from '../../mp4/testing/chunks';
import { DelayCache } from '../encoderDelay';
import type { CodecPlatform } from '../platform';

export interface FakeOptions {
  /** Changes or drops the chunk of frame k (return null to drop it). */
  videoStamp?: (k: number, timestamp: number) => number | null;
  /** Microseconds between AAC chunks as the encoder stamps them. */
  audioStep?: number;
  aacSupported?: boolean | 'throws';
  noAudioEncoder?: boolean;
  videoSupported?: boolean;
  /** The type the encoder gives the chunk of frame k. */
  videoType?: (k: number, type: string) => string;
  /** Calls the error callback when frame k is encoded. */
  videoErrorAt?: number;
  /** Offers a file decoder whose round trip puts this many samples of priming ahead of the input. */
  codecDelay?: number;
  /** The file decoder never answers. */
  decodeHangs?: boolean;
  /** Called with each block of samples the audio encoder is given. */
  onAudioInput?: (index: number) => void;
}

export interface FakeLog {
  videoEncoders: number;
  audioEncoders: number;
  audioChecks: number;
  frames: { timestamp: number; duration: number; keyFrame: boolean }[];
  audioInputs: { timestamp: number; numberOfFrames: number; format: string }[];
  draws: { time: number; width: number; height: number }[];
  canvases: [number, number][];
  yields: number;
  maxQueue: number;
  /** Files handed to the file decoder. */
  decodedFiles: Uint8Array[];
  /** Encoders of either kind closed so far. */
  closedEncoders: number;
  /** The frame canvases made, as they are now. */
  frameCanvases: { width: number; height: number }[];
}

const avcRecord = new Uint8Array([1, 0x64, 0, 0x28, 0xff, 0xe1, 0, 4, 0x67, 0x64, 0, 0x28, 1, 0, 4, 0x68, 0xee, 0x3c, 0x80]);

export function fakePlatform(options: FakeOptions = {}): { platform: CodecPlatform; log: FakeLog } {
  const log: FakeLog = {
    videoEncoders: 0, audioEncoders: 0, audioChecks: 0, frames: [], audioInputs: [], draws: [], canvases: [], yields: 0, maxQueue: 0, decodedFiles: [],
    closedEncoders: 0, frameCanvases: [],
  };
  const pending: (() => void)[] = [];
  const drain = () => { for (const task of pending.splice(0)) task(); };

  class FakeVideoEncoder {
    static async isConfigSupported() { return { supported: options.videoSupported ?? true }; }
    state = 'unconfigured';
    encodeQueueSize = 0;
    private sent = 0;
    constructor(private readonly init: { output: (c: unknown, m?: unknown) => void; error: (e: Error) => void }) { log.videoEncoders++; }
    configure() { this.state = 'configured'; }
    encode(frame: { timestamp: number; duration: number }, opts: { keyFrame: boolean }) {
      if (this.state !== 'configured') throw new Error('encode on a closed encoder');
      const k = log.frames.length;
      log.frames.push({ timestamp: frame.timestamp, duration: frame.duration, keyFrame: opts.keyFrame });
      this.encodeQueueSize++;
      log.maxQueue = Math.max(log.maxQueue, this.encodeQueueSize);
      if (options.videoErrorAt === k) {
        pending.push(() => { this.state = 'closed'; this.encodeQueueSize = 0; this.init.error(new Error('the encoder broke')); });
        return;
      }
      pending.push(() => {
        if (this.state === 'closed') return;
        this.encodeQueueSize--;
        const timestamp = options.videoStamp ? options.videoStamp(k, frame.timestamp) : frame.timestamp;
        if (timestamp === null) return;
        const first = this.sent++ === 0;
        this.init.output(
          makeChunk(options.videoType ? options.videoType(k, opts.keyFrame ? 'key' : 'delta') : opts.keyFrame ? 'key' : 'delta', timestamp, frame.duration, new Uint8Array([0, 0, 0, 1, k & 0xff])),
          first ? { decoderConfig: { codec: 'avc1.640028', codedWidth: 2, codedHeight: 2, description: avcRecord } } : undefined,
        );
      });
    }
    async flush() {
      drain();
      if (this.state === 'closed') throw new Error('flush on a closed encoder');
    }
    close() {
      this.state = 'closed';
      log.closedEncoders++;
    }
  }

  class FakeAudioEncoder {
    static async isConfigSupported() {
      log.audioChecks++;
      if (options.aacSupported === 'throws') throw new Error('no codec list');
      return { supported: options.aacSupported ?? true };
    }
    state = 'unconfigured';
    private buffered = 0;
    private chunks = 0;
    // What a round trip gives back: the input behind the codec's priming.
    private samples: number[] = [];
    constructor(private readonly init: { output: (c: unknown, m?: unknown) => void }) { log.audioEncoders++; }
    configure() { this.state = 'configured'; }
    encode(data: { timestamp: number; numberOfFrames: number; format: string }) {
      options.onAudioInput?.(log.audioInputs.length);
      log.audioInputs.push({ timestamp: data.timestamp, numberOfFrames: data.numberOfFrames, format: data.format });
      this.buffered += data.numberOfFrames;
      const input = (data as unknown as { data?: Float32Array }).data;
      if (input) this.samples.push(...input);
    }
    async flush() {
      // One chunk per started block of 1024 samples, stamped as the encoder under test would.
      const step = options.audioStep ?? 21_333;
      const decoded = new Float32Array((options.codecDelay ?? 0) + this.samples.length);
      decoded.set(this.samples, options.codecDelay ?? 0);
      lastRoundTrip = decoded;
      for (; this.buffered > 0; this.buffered -= 1024) {
        const n = this.chunks++;
        const chunk = makeChunk('key', n * step, step, new Uint8Array([0x21, n & 0xff]));
        this.init.output(chunk, n === 0 ? { decoderConfig: { codec: 'mp4a.40.2', sampleRate: 48000, numberOfChannels: 1, description: new Uint8Array([0x11, 0x88]) } } : undefined);
      }
    }
    close() {
      this.state = 'closed';
      log.closedEncoders++;
    }
  }

  // What the file decoder gives back: the last encoding's input behind the codec's priming.
  let lastRoundTrip = new Float32Array(0);
  async function decodeAudioFile(file: ArrayBuffer): Promise<Float32Array> {
    log.decodedFiles.push(new Uint8Array(file.slice(0)));
    if (options.decodeHangs) await new Promise(() => {});
    return lastRoundTrip;
  }

  class FakeFrame {
    timestamp: number;
    duration: number;
    constructor(_source: unknown, init: { timestamp: number; duration: number }) { this.timestamp = init.timestamp; this.duration = init.duration; }
    close() {}
  }

  class FakeAudioData {
    timestamp: number;
    numberOfFrames: number;
    format: string;
    data: Float32Array;
    constructor(init: { timestamp: number; numberOfFrames: number; format: string; data: Float32Array }) {
      this.timestamp = init.timestamp; this.numberOfFrames = init.numberOfFrames; this.format = init.format; this.data = init.data;
    }
    close() {}
  }

  const platform: CodecPlatform = {
    VideoEncoder: FakeVideoEncoder as unknown as typeof VideoEncoder,
    AudioEncoder: options.noAudioEncoder ? undefined : FakeAudioEncoder as unknown as typeof AudioEncoder,
    VideoFrame: FakeFrame as unknown as typeof VideoFrame,
    AudioData: FakeAudioData as unknown as typeof AudioData,
    ...(options.codecDelay === undefined ? {} : { decodeAudioFile }),
    encoderDelays: new DelayCache(),
    createCanvas(width, height) {
      log.canvases.push([width, height]);
      const canvas = { width, height };
      log.frameCanvases.push(canvas);
      return { canvas: canvas as unknown as CanvasImageSource, context: {} as CanvasRenderingContext2D };
    },
    async yieldToEventLoop() {
      // One output per turn: a slow encoder, so the loop has to wait for it.
      log.yields++;
      pending.shift()?.();
    },
    maxClipBytes: 2 ** 31,
  };
  return { platform, log };
}

/** A request whose draw routine only notes its calls. */
export function loggedRequest(log: FakeLog, fields: { width?: number; height?: number; fps?: number; duration?: number; withBeep?: boolean } = {}) {
  return {
    width: 640, height: 360, fps: 25, duration: 2, withBeep: false, ...fields,
    draw: (_c: CanvasRenderingContext2D, time: number, width: number, height: number) => { log.draws.push({ time, width, height }); },
  };
}
