// The video pipeline's platform inside the desktop program: the host's
// encoders, and canvases whose pixels are read back for them.
import {
  encoderClose, encoderFlush, encoderInfo, encoderInput, encoderOpen, hasHost, hasSharedFrames,
} from '../../host';
import { DelayCache } from './encoderDelay';
import { hostCodecClasses, type EncoderHost } from './hostCodecs';
import { browserPlatform, maxClipBytes, yieldToEventLoop, type CodecPlatform, type FrameCanvas } from './platform';

/** The host's commands as the encoder classes use them. */
export function desktopEncoderHost(): EncoderHost {
  const shared = hasSharedFrames();
  return {
    open: encoderOpen,
    input: (id, bytes, index, key, mustTake, track) => encoderInput(id, bytes, index, key, shared && !mustTake ? 'shared' : shared ? 'any' : 'request', track),
    flush: encoderFlush,
    close: encoderClose,
  };
}

/** A frame canvas kept in memory the CPU reads: its pixels go to the host every frame. */
export function readableCanvas(width: number, height: number): FrameCanvas {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error(`No 2D drawing surface of ${width}×${height} could be made.`);
  return { canvas, context };
}

/** The priming of the host's AAC encoder, known when a session opens: no probe is encoded. */
async function hostPriming(host: EncoderHost, config: AudioEncoderConfig): Promise<number | null> {
  const opened = await host.open({ kind: 'aac', sampleRate: config.sampleRate, channels: config.numberOfChannels, bitrate: config.bitrate ?? 96_000 });
  await host.close(opened.id);
  return opened.priming;
}

export function hostPlatform(host: EncoderHost = desktopEncoderHost()): CodecPlatform {
  const classes = hostCodecClasses(host);
  return {
    VideoEncoder: classes.VideoEncoder as unknown as typeof VideoEncoder,
    AudioEncoder: classes.AudioEncoder as unknown as typeof AudioEncoder,
    VideoFrame: classes.VideoFrame as unknown as typeof VideoFrame,
    AudioData: classes.AudioData as unknown as typeof AudioData,
    encoderDelays: new DelayCache((_platform, config) => hostPriming(host, config)),
    createCanvas: readableCanvas,
    yieldToEventLoop,
    maxClipBytes,
  };
}

let useHost: Promise<boolean> | null = null;

/**
 * The encoders an export uses: the host's inside the desktop program, unless
 * it was started with BARSMITH_WEBVIEW_ENCODERS=1 to compare with the web
 * view's own; WebCodecs in a plain browser.
 */
export async function defaultPlatform(): Promise<CodecPlatform> {
  if (!hasHost()) return browserPlatform();
  useHost ??= encoderInfo().then((info) => !info.webviewEncoders, () => false);
  return (await useHost) ? hostPlatform() : browserPlatform();
}
