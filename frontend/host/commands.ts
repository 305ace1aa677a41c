// One typed function per host command: the only place that spells the
// commands' names and argument keys. The rest of the front end calls these.
import { invokeHost, invokeSharedFrame } from './bridge';

/** Bytes a command can take as its raw body. */
export type HostBytes = Blob | ArrayBuffer | ArrayBufferView;

/** `ndi_start`'s arguments; every number is a whole number from 0 to 2^32 − 1. */
export interface NdiStartArgs {
  id: string;
  name: string;
  width: number;
  height: number;
  fpsN: number;
  fpsD: number;
}

/** Opens the save dialog with `name` suggested; true when written, false when cancelled. */
export async function exportBlob(bytes: HostBytes, name: string): Promise<boolean> {
  return (await invokeHost('export_blob', bytes, { name })) === true;
}

/** "ok" when the NDI runtime is loaded, "missing" when it is not. The first call loads it. */
export async function ndiStatus(): Promise<string> {
  return String(await invokeHost('ndi_status'));
}

export async function ndiStart(args: NdiStartArgs): Promise<void> {
  const { id, name, width, height, fpsN, fpsD } = args;
  await invokeHost('ndi_start', { id, name, width, height, fpsN, fpsD });
}

/**
 * What the host did with a frame: its sender handed it to the runtime, or
 * skipped it because a newer frame came while it waited (the runtime is
 * slower than the frame rate).
 */
export type FrameOutcome = 'sent' | 'skipped';

/** The outcome an `ndi_frame` reply stands for: null when sent, "skipped" when replaced. */
export function frameOutcome(reply: unknown): FrameOutcome {
  return reply === 'skipped' ? 'skipped' : 'sent';
}

/**
 * Sends one frame of RGBA pixels (width × height × 4 bytes) to the sender
 * `id`: through the shared frame region when the host offers one and has a
 * free slot, else as a request. Settles once the sender is done with it.
 */
export async function ndiFrame(id: string, pixels: ArrayBuffer | ArrayBufferView): Promise<FrameOutcome> {
  return frameOutcome(await (invokeSharedFrame(pixels, { id }) ?? invokeHost('ndi_frame', pixels, { id })));
}

export async function ndiStop(id: string): Promise<void> {
  await invokeHost('ndi_stop', { id });
}

/** Appends one line to the host's diagnostics log. */
export async function diag(text: string): Promise<void> {
  await invokeHost('diag', { msg: text });
}
