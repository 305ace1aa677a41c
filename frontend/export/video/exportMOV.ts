// exportMOV: one loop as an intra-frame QuickTime clip for media servers
// (HAP, HAP Q, ProRes 422 HQ), encoded and written to a file by the host;
// the page draws the frames and hands them over, and the file goes straight
// from the host to where the user saves it.
import { encoderFinish, encoderSave, releaseBytes } from '../../host';
import { cancelledOutcome, type SaveOutcome } from '../../project/index';
import { frameRateOf, frameTime } from '../../render/index';
import { audioBlocks, makeBeep } from './beep';
import { frameCount } from './clip';
import type { Mp4Request } from './exportMP4';
import { HostSession, type EncoderHost } from './hostCodecs';
import { desktopEncoderHost, readableCanvas } from './hostPlatform';
import { yieldToEventLoop, type FrameCanvas } from './platform';

/** The clip formats of the Export panel's Format choice: our MP4, or a QuickTime file of the host's. */
export const clipFormats = [
  { value: 'mp4', label: 'H.264 MP4' },
  { value: 'hap', label: 'HAP (MOV)' },
  { value: 'hap_q', label: 'HAP Q (MOV)' },
  { value: 'prores_hq', label: 'ProRes 422 HQ (MOV)' },
] as const;

export type ClipFormat = (typeof clipFormats)[number]['value'];
export type MovFormat = Exclude<ClipFormat, 'mp4'>;

export function isMovFormat(format: ClipFormat): format is MovFormat {
  return format !== 'mp4';
}

/** A finished file that the host holds until the user saves it. */
export interface HostFile {
  readonly size: number;
  readonly type: string;
  save(name: string): Promise<SaveOutcome>;
}

export function isHostFile(file: Blob | HostFile): file is HostFile {
  return typeof (file as HostFile).save === 'function';
}

export interface MovResult {
  blob: HostFile;
  audio: boolean;
  audioSkipped: boolean;
}

/** What exportMOV needs besides the host's session commands. */
export interface MovPlatform {
  host: EncoderHost;
  finish(id: string): Promise<number>;
  save(id: string, name: string): Promise<string | false>;
  createCanvas(width: number, height: number): FrameCanvas;
  yieldToEventLoop(): Promise<void>;
}

export function desktopMovPlatform(): MovPlatform {
  return { host: desktopEncoderHost(), finish: encoderFinish, save: encoderSave, createCanvas: readableCanvas, yieldToEventLoop };
}

export async function exportMOV(
  request: Mp4Request, format: MovFormat, onProgress?: (fraction: number) => void, platform: MovPlatform = desktopMovPlatform(),
): Promise<MovResult> {
  const { width, height, fps, duration, signal } = request;
  const rate = frameRateOf(fps);
  const frames = frameCount(fps, duration);
  if (!(frames > 0)) throw new Error(`A loop of ${duration} s at ${fps} fps holds no whole frame; nothing to encode.`);
  signal?.throwIfAborted();

  let failure: Error | null = null;
  const session = new HostSession(platform.host, (error) => { failure ??= error; });
  session.open({ kind: format, width, height, fpsN: rate.num, fpsD: rate.den, audio: request.withBeep, bitrate: 0 });
  const throwIfFailed = () => { if (failure) throw failure; };
  let kept = false;
  let canvas: FrameCanvas | null = null;
  try {
    canvas = platform.createCanvas(width, height);
    const context = canvas.context;
    const nothing = () => {};
    for (let k = 0; k < frames; k++) {
      throwIfFailed();
      signal?.throwIfAborted();
      request.draw(context, frameTime(k, rate), width, height);
      const pixels = context.getImageData(0, 0, width, height).data;
      // Once answered the host has the frame: its pixels are freed at once.
      session.input(pixels, k, true, () => releaseBytes(pixels));
      while (session.encodeQueueSize > 4) {
        await platform.yieldToEventLoop();
        throwIfFailed();
        signal?.throwIfAborted();
      }
      if (k % 5 === 0) {
        onProgress?.(k / frames);
        await platform.yieldToEventLoop();
      }
    }
    // The beep as it is (PCM has no priming): each burst starts with its flash frame.
    if (request.withBeep) for (const block of audioBlocks(makeBeep(fps, duration))) session.input(block.samples, block.offset, true, nothing, 'audio');
    const id = await session.settledId().catch((error: unknown) => { throw failure ?? error; });
    signal?.throwIfAborted();
    const size = await platform.finish(id);
    onProgress?.(1);
    kept = true;
    const file: HostFile = {
      size,
      type: 'video/quicktime',
      async save(name) {
        try {
          const written = await platform.save(id, name);
          return written === false ? cancelledOutcome : { kind: 'saved', name: written };
        } catch (error) {
          return { kind: 'failed', error: error instanceof Error ? error.message : String(error) };
        } finally {
          session.close();
        }
      },
    };
    return { blob: file, audio: request.withBeep, audioSkipped: false };
  } catch (error) {
    throw signal?.aborted ? signal.reason : failure ?? error;
  } finally {
    // The file stays with the host until it is saved; anything else ends here.
    if (!kept) session.close();
    const drawn = canvas?.canvas as { width?: number; height?: number } | undefined;
    if (drawn && typeof drawn.width === 'number') { drawn.width = 0; drawn.height = 0; }
  }
}
