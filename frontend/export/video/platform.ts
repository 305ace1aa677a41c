// The platform facilities the video pipeline uses, gathered so tests can
// stand in for them.

export interface FrameCanvas {
  canvas: CanvasImageSource;
  context: CanvasRenderingContext2D;
}

export interface CodecPlatform {
  VideoEncoder?: typeof VideoEncoder;
  AudioEncoder?: typeof AudioEncoder;
  /**
   * Only to measure the audio encoder's delay by a round trip. The page's own
   * is not offered: WebKitGTK 2.50's AAC decoder takes the web process down
   * on the second chunk, so where AAC is encoded today the delay stays unknown.
   */
  AudioDecoder?: typeof AudioDecoder;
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

/** The page's own encoders; undefined members where the platform lacks them. */
export function browserPlatform(): CodecPlatform {
  const g = globalThis as Partial<typeof globalThis>;
  return {
    VideoEncoder: g.VideoEncoder,
    AudioEncoder: g.AudioEncoder,
    VideoFrame: g.VideoFrame!,
    AudioData: g.AudioData!,
    createCanvas: browserCanvas,
    yieldToEventLoop,
    maxClipBytes,
  };
}
