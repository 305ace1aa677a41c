// Encoder classes of the WebCodecs shape the video pipeline uses, backed by
// the desktop host's encoders (libx264 and libavcodec's AAC): the same
// configuration, key frames exactly where asked, the chunks and the decoder
// configuration the writer takes. The web view's own encoders ignore the
// bitrate and say nothing of their AAC priming; these honour the one and
// know the other.
import { releaseBytes, type EncoderChunk, type EncoderOpenArgs } from '../../host';
import { frameRateOf } from '../../render/index';
import { avcLevelTable } from './clip';

/** The host's encoder commands, as `frontend/host` offers them (a fake in tests). */
export interface EncoderHost {
  open(args: EncoderOpenArgs): Promise<{ id: string; description: Uint8Array<ArrayBuffer>; priming: number }>;
  /**
   * Undefined when the input cannot be taken now (every shared slot busy):
   * try again after an answer. With `mustTake` (nothing else is waiting) it
   * is always taken, as a request where need be.
   */
  input(id: string, bytes: ArrayBuffer | ArrayBufferView, index: number, key: boolean, mustTake: boolean, track?: 'audio'): Promise<EncoderChunk[]> | undefined;
  flush(id: string): Promise<EncoderChunk[]>;
  close(id: string): Promise<void>;
}

type Output = (chunk: EncodedChunkLike, metadata?: { decoderConfig?: Record<string, unknown> }) => void;

interface EncodedChunkLike {
  type: 'key' | 'delta';
  timestamp: number;
  duration: number | null;
  byteLength: number;
  copyTo(destination: Uint8Array): void;
}

function encodedChunk(type: 'key' | 'delta', timestamp: number, duration: number | null, data: Uint8Array): EncodedChunkLike {
  return { type, timestamp, duration, byteLength: data.byteLength, copyTo: (destination) => destination.set(data) };
}

/** What the host's H.264 encoder takes: High profile at a level of the table, whose limits the frame keeps. */
export function hostSupportsVideo(config: VideoEncoderConfig): boolean {
  const level = avcLevelTable.find((row) => row.codec === config.codec);
  const { width, height } = config;
  if (!level || width % 2 || height % 2) return false;
  const macroblocks = Math.ceil(width / 16) * Math.ceil(height / 16);
  return macroblocks <= level.maxFrameMacroblocks && macroblocks * (config.framerate ?? 0) <= level.maxMacroblocksPerSecond;
}

/** BT.709 limited range, as the host's encoder converts and signals it. */
const hostColorSpace = { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false };

/**
 * One session's traffic: inputs go to the host one after another in the
 * order given, and outputs reach the caller in that order too.
 */
export class HostSession {
  state: CodecState = 'unconfigured';
  /** Inputs handed over whose answer has not come. */
  encodeQueueSize = 0;
  private id: Promise<string> | null = null;
  private sending: Promise<unknown> = Promise.resolve();
  private delivering: Promise<unknown> = Promise.resolve();
  private readonly inFlight = new Set<Promise<unknown>>();
  private failed = false;

  constructor(private readonly host: EncoderHost, private readonly onError: (error: Error) => void) {}

  open(args: EncoderOpenArgs, opened: (reply: { description: Uint8Array<ArrayBuffer>; priming: number }) => void = () => {}): void {
    this.state = 'configured';
    const id = this.host.open(args).then((reply) => { opened(reply); return reply.id; });
    id.catch((error: unknown) => this.fail(error));
    this.id = id;
  }

  private fail(error: unknown): void {
    if (this.failed || this.state === 'closed') return;
    this.failed = true;
    this.close();
    this.onError(error instanceof Error ? error : new Error(String(error)));
  }

  private checkOpen(): Promise<string> {
    if (this.state !== 'configured' || !this.id) throw new DOMException('The encoder is not configured.', 'InvalidStateError');
    return this.id;
  }

  /**
   * Hands one input over once every input before it has been taken (waiting
   * for an answer where no shared slot is free), and hands its chunks to
   * `deliver` once every input before it has been answered.
   */
  input(bytes: ArrayBuffer | ArrayBufferView, index: number, key: boolean, deliver: (chunks: EncoderChunk[]) => void, track?: 'audio'): void {
    const id = this.checkOpen();
    this.encodeQueueSize++;
    const taken = this.sending.then(async () => {
      const ready = await id;
      for (;;) {
        const reply = this.host.input(ready, bytes, index, key, this.inFlight.size === 0, track);
        if (reply) {
          this.inFlight.add(reply);
          reply.finally(() => this.inFlight.delete(reply)).catch(() => {});
          return { reply };
        }
        await Promise.race(this.inFlight).catch(() => {});
      }
    });
    this.sending = taken.catch(() => {});
    this.delivering = this.delivering.then(async () => {
      try {
        const chunks = await (await taken).reply;
        if (this.state !== 'closed') deliver(chunks);
      } catch (error) {
        this.fail(error);
      } finally {
        this.encodeQueueSize--;
      }
    });
  }

  /** The session's id once open, after every input has been answered (for a file's finish and save). */
  async settledId(): Promise<string> {
    const id = this.checkOpen();
    await this.delivering;
    if (this.failed) throw new DOMException('The encoder failed.', 'EncodingError');
    return id;
  }

  async flush(deliver: (chunks: EncoderChunk[]) => void): Promise<void> {
    const id = this.checkOpen();
    await this.delivering;
    if (this.failed) throw new DOMException('The encoder failed.', 'EncodingError');
    const chunks = await this.host.flush(await id);
    if (this.state !== 'closed') deliver(chunks);
  }

  /** Ends the host's session after what is queued (once; one that never opened has none). */
  close(): void {
    this.state = 'closed';
    const id = this.id;
    this.id = null;
    if (id) void this.sending.then(async () => this.host.close(await id)).catch(() => {});
  }
}

/** The pixels of a frame canvas, read when the encoder takes the frame. */
export class HostVideoFrame {
  readonly timestamp: number;
  readonly duration: number | null;
  private source: CanvasImageSource | null;

  constructor(source: CanvasImageSource, init: { timestamp: number; duration?: number }) {
    this.source = source;
    this.timestamp = init.timestamp;
    this.duration = init.duration ?? null;
  }

  /** RGBA, rows packed. */
  pixels(): Uint8ClampedArray<ArrayBuffer> {
    const canvas = this.source as HTMLCanvasElement | OffscreenCanvas | null;
    if (!canvas) throw new DOMException('The frame is closed.', 'InvalidStateError');
    const context = canvas.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
    if (!context) throw new Error('The frame has no 2D drawing surface to read.');
    return context.getImageData(0, 0, canvas.width, canvas.height).data;
  }

  close(): void {
    this.source = null;
  }
}

export class HostAudioData {
  readonly timestamp: number;
  readonly numberOfFrames: number;
  private samples: Float32Array<ArrayBuffer> | null;

  constructor(init: { format: string; sampleRate: number; numberOfFrames: number; numberOfChannels: number; timestamp: number; data: BufferSource }) {
    if (init.format !== 'f32-planar' || init.numberOfChannels !== 1) throw new TypeError('Only mono 32-bit float samples are encoded by the host.');
    const data = init.data;
    const view = ArrayBuffer.isView(data) ? new Float32Array(data.buffer, data.byteOffset, data.byteLength / 4) : new Float32Array(data);
    this.samples = view.slice(0, init.numberOfFrames);
    this.timestamp = init.timestamp;
    this.numberOfFrames = init.numberOfFrames;
  }

  take(): Float32Array<ArrayBuffer> {
    if (!this.samples) throw new DOMException('The audio data is closed.', 'InvalidStateError');
    return this.samples;
  }

  close(): void {
    this.samples = null;
  }
}

interface Init {
  output: Output;
  error: (error: Error) => void;
}

/** The classes for one host: `VideoEncoder`, `AudioEncoder`, `VideoFrame` and `AudioData` stand-ins. */
export function hostCodecClasses(host: EncoderHost) {
  class HostVideoEncoder {
    static async isConfigSupported(config: VideoEncoderConfig) {
      if (!(config.width > 0) || !(config.height > 0)) throw new TypeError('Invalid frame size.');
      return { supported: hostSupportsVideo(config), config };
    }

    private readonly session: HostSession;
    private readonly stamps = new Map<number, { timestamp: number; duration: number | null }>();
    private config: VideoEncoderConfig | null = null;
    private description: Uint8Array | null = null;
    private sentConfig = false;
    private next = 0;

    constructor(private readonly init: Init) {
      this.session = new HostSession(host, init.error);
    }

    get state() { return this.session.state; }
    get encodeQueueSize() { return this.session.encodeQueueSize; }

    configure(config: VideoEncoderConfig): void {
      // WebCodecs carries the exact rate as a number (29.97002997… for 30000 / 1001).
      const { num, den } = frameRateOf(config.framerate ?? 0);
      this.config = config;
      this.session.open(
        { kind: 'h264', codec: config.codec, width: config.width, height: config.height, bitrate: config.bitrate ?? 0, fpsN: num, fpsD: den },
        (reply) => { this.description = reply.description; },
      );
    }

    encode(frame: HostVideoFrame, options?: { keyFrame?: boolean }): void {
      const index = this.next++;
      this.stamps.set(index, { timestamp: frame.timestamp, duration: frame.duration });
      const pixels = frame.pixels();
      // Once answered the host has the frame: its pixels are freed at once.
      this.session.input(pixels, index, options?.keyFrame === true, (chunks) => { releaseBytes(pixels); this.deliver(chunks); });
    }

    private deliver(chunks: EncoderChunk[]): void {
      for (const chunk of chunks) {
        const stamp = this.stamps.get(chunk.index);
        if (!stamp) throw new Error(`The host's encoder returned a frame (${chunk.index}) that was never given.`);
        this.stamps.delete(chunk.index);
        const metadata = this.sentConfig || !this.config ? undefined : {
          decoderConfig: {
            codec: this.config.codec, codedWidth: this.config.width, codedHeight: this.config.height,
            description: this.description ?? undefined, colorSpace: hostColorSpace,
          },
        };
        this.sentConfig = true;
        this.init.output(encodedChunk(chunk.key ? 'key' : 'delta', stamp.timestamp, stamp.duration, chunk.data), metadata);
      }
    }

    flush(): Promise<void> {
      return this.session.flush((chunks) => this.deliver(chunks));
    }

    close(): void {
      this.session.close();
    }
  }

  class HostAudioEncoder {
    static async isConfigSupported(config: AudioEncoderConfig) {
      return { supported: config.codec === 'mp4a.40.2' && config.numberOfChannels === 1, config };
    }

    private readonly session: HostSession;
    private sampleRate = 48_000;
    private description: Uint8Array | null = null;
    private sentConfig = false;
    private samples = 0;

    constructor(private readonly init: Init) {
      this.session = new HostSession(host, init.error);
    }

    get state() { return this.session.state; }
    get encodeQueueSize() { return this.session.encodeQueueSize; }

    configure(config: AudioEncoderConfig): void {
      this.sampleRate = config.sampleRate;
      this.session.open(
        { kind: 'aac', sampleRate: config.sampleRate, channels: config.numberOfChannels, bitrate: config.bitrate ?? 96_000 },
        (reply) => { this.description = reply.description; },
      );
    }

    encode(data: HostAudioData): void {
      const samples = data.take();
      this.session.input(samples, 0, false, (chunks) => this.deliver(chunks));
    }

    /** Stamped by their place in the stream: every AAC chunk holds 1024 samples. */
    private deliver(chunks: EncoderChunk[]): void {
      for (const chunk of chunks) {
        const start = this.samples;
        this.samples += 1024;
        const timestamp = Math.round((start * 1_000_000) / this.sampleRate);
        const duration = Math.round((this.samples * 1_000_000) / this.sampleRate) - timestamp;
        const metadata = this.sentConfig ? undefined : {
          decoderConfig: { codec: 'mp4a.40.2', sampleRate: this.sampleRate, numberOfChannels: 1, description: this.description ?? undefined },
        };
        this.sentConfig = true;
        this.init.output(encodedChunk('key', timestamp, duration, chunk.data), metadata);
      }
    }

    flush(): Promise<void> {
      return this.session.flush((chunks) => this.deliver(chunks));
    }

    close(): void {
      this.session.close();
    }
  }

  return { VideoEncoder: HostVideoEncoder, AudioEncoder: HostAudioEncoder, VideoFrame: HostVideoFrame, AudioData: HostAudioData };
}
