// The host's encoder commands: sessions opened, fed, flushed and closed by
// id. Encoded chunks come back in the replies, base64 inside JSON.
import { invokeHost, invokeSharedFrame } from './bridge';
import { hostCommands } from './protocol';

export interface EncoderOpenArgs {
  /** H.264 and AAC answer with chunks; HAP, HAP Q and ProRes 422 HQ write a QuickTime file of the host's. */
  kind: 'h264' | 'aac' | 'hap' | 'hap_q' | 'prores_hq';
  /** HAP and ProRes: a beep track (48 kHz PCM) in the file. */
  audio?: boolean;
  /** H.264: the codec string (High profile and level), frame size, bitrate and exact rate. */
  codec?: string;
  width?: number;
  height?: number;
  fpsN?: number;
  fpsD?: number;
  /** AAC: sample rate and channels. */
  sampleRate?: number;
  channels?: number;
  bitrate: number;
}

export interface EncoderOpened {
  id: string;
  /** The decoder configuration: the AVC record, or the AudioSpecificConfig. */
  description: Uint8Array<ArrayBuffer>;
  /** AAC: samples of priming ahead of the first input sample. */
  priming: number;
  /** AAC: samples in every chunk. */
  frameSize: number;
}

export interface EncoderChunk {
  key: boolean;
  /** The input's index (the frame number) it came from. */
  index: number;
  data: Uint8Array<ArrayBuffer>;
}

export function decodeBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let k = 0; k < binary.length; k++) bytes[k] = binary.charCodeAt(k);
  return bytes;
}

function hostText(reply: unknown, key: string): string {
  const value = (reply as Record<string, unknown> | null)?.[key];
  if (typeof value !== 'string') throw new Error(`The host's encoder replied without \`${key}\`.`);
  return value;
}

function chunksOf(reply: unknown): EncoderChunk[] {
  const list = (reply as { chunks?: unknown } | null)?.chunks;
  if (!Array.isArray(list)) throw new Error('The host\'s encoder replied without its chunks.');
  return list.map((chunk: { key?: unknown; index?: unknown; data?: unknown }) => ({
    key: chunk.key === true,
    index: Number(chunk.index),
    data: decodeBase64(String(chunk.data)),
  }));
}

/** Host errors arrive as text; exports show an Error's message. */
async function hostCall<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    throw typeof error === 'string' ? new Error(error) : error;
  }
}

/** Whether the program was started to keep the web view's own encoders (BARSMITH_WEBVIEW_ENCODERS=1). */
export async function encoderInfo(): Promise<{ webviewEncoders: boolean }> {
  const reply = await hostCall(() => invokeHost(hostCommands.encoderInfo));
  return { webviewEncoders: (reply as { webviewEncoders?: unknown } | null)?.webviewEncoders === true };
}

export async function encoderOpen(args: EncoderOpenArgs): Promise<EncoderOpened> {
  const reply = await hostCall(() => invokeHost(hostCommands.encoderOpen, { ...args }));
  const number = (key: string) => Number((reply as Record<string, unknown>)[key] ?? 0);
  return { id: hostText(reply, 'id'), description: decodeBase64(hostText(reply, 'description')), priming: number('priming'), frameSize: number('frameSize') };
}

/**
 * Hands one input (RGBA pixels, or 32-bit float samples) to session `id`;
 * resolves with the chunks the encoder gave out so far. `via` "shared": the
 * shared frame region, or undefined when it has no free slot now (the
 * caller waits for an answer and tries again, so inputs keep their order);
 * "any": the region, else a request; "request": a request.
 */
export function encoderInput(
  id: string, bytes: ArrayBuffer | ArrayBufferView, index: number, key: boolean, via: 'shared' | 'any' | 'request', track?: 'audio',
): Promise<EncoderChunk[]> | undefined {
  const headers: Record<string, string> = { id, index: String(index), key: key ? '1' : '0', ...(track ? { track } : {}) };
  let sent = via === 'request' ? undefined : invokeSharedFrame(hostCommands.encoderInput, bytes, headers);
  if (!sent && via !== 'shared') sent = invokeHost(hostCommands.encoderInput, bytes, headers);
  return sent && hostCall(() => sent).then(chunksOf);
}

export async function encoderFlush(id: string): Promise<EncoderChunk[]> {
  return chunksOf(await hostCall(() => invokeHost(hostCommands.encoderFlush, { id })));
}

/** Finishes a session that writes a file (HAP, ProRes): its size in bytes. */
export async function encoderFinish(id: string): Promise<number> {
  const reply = await hostCall(() => invokeHost(hostCommands.encoderFlush, { id }));
  return Number((reply as { size?: unknown } | null)?.size ?? 0);
}

/**
 * Opens the save dialog for a finished file of the host's, with `name`
 * suggested: the name it was written under, or false when the dialog was
 * cancelled; rejects with the host's error text.
 */
export async function encoderSave(id: string, name: string): Promise<string | false> {
  const reply = await invokeHost(hostCommands.encoderSave, { id }, { name });
  if (typeof reply === 'string') return reply;
  return reply === true ? name : false;
}

export async function encoderClose(id: string): Promise<void> {
  await hostCall(() => invokeHost(hostCommands.encoderClose, { id }));
}
