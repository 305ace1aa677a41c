// One typed function per host command: the only place that calls them by
// name and spells their argument keys. The rest of the front end calls these.
import { invokeHost, invokeSharedFrame } from './bridge';
import { hostCommands } from './protocol';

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

/**
 * Opens the save dialog with `name` suggested: resolves with the name the
 * file was written under (the user may have changed it), or false when the
 * dialog was cancelled; rejects with the host's error text.
 */
export async function exportBlob(bytes: HostBytes, name: string): Promise<string | false> {
  const reply = await invokeHost(hostCommands.exportBlob, bytes, { name, reply: 'name' });
  if (typeof reply === 'string') return reply;
  // A name that cannot travel as text comes back as plain true.
  return reply === true ? name : false;
}

/** "ok" when the NDI runtime is loaded, "missing" when it is not. The first call loads it. */
export async function ndiStatus(): Promise<string> {
  return String(await invokeHost(hostCommands.ndiStatus));
}

export async function ndiStart(args: NdiStartArgs): Promise<void> {
  const { id, name, width, height, fpsN, fpsD } = args;
  await invokeHost(hostCommands.ndiStart, { id, name, width, height, fpsN, fpsD });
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

/** A frame's headers: its sender, and its timecode in 100 ns units where it has one. */
export function frameHeaders(id: string, timecode?: number): Record<string, string> {
  return timecode === undefined ? { id } : { id, timecode: String(Math.round(timecode)) };
}

/**
 * Sends one frame of RGBA pixels (width × height × 4 bytes) to the sender
 * `id`: through the shared frame region when the host offers one and has a
 * free slot, else as a request. Settles once the sender is done with it.
 */
export async function ndiFrame(id: string, pixels: ArrayBuffer | ArrayBufferView, timecode?: number): Promise<FrameOutcome> {
  const headers = frameHeaders(id, timecode);
  return frameOutcome(await (invokeSharedFrame(hostCommands.ndiFrame, pixels, headers) ?? invokeHost(hostCommands.ndiFrame, pixels, headers)));
}

export async function ndiStop(id: string): Promise<void> {
  await invokeHost(hostCommands.ndiStop, { id });
}

/** Appends one line to the host's diagnostics log. */
export async function diag(text: string): Promise<void> {
  await invokeHost(hostCommands.diag, { msg: text });
}

/** The return check's figures as the host reports them (see return_commands.cpp). */
export interface ReturnStatus {
  running: boolean;
  source: string;
  frames: number;
  codedFrames: number;
  codeSeen: boolean;
  latencyMs: number | null;
  latencyFrames: number | null;
  dropped: number;
  repeated: number;
  exact: boolean | null;
  psnr: number | null;
  sentWidth: number;
  sentHeight: number;
  width: number;
  height: number;
  scaleX: number;
  scaleY: number;
  offsetX: number;
  offsetY: number;
  cropped: boolean;
  levels: string;
  arrivalFps: number;
  jitterMs: number;
  refused: number;
  refusal: string;
  /** The last frame, small: RGBA bytes in base64. */
  thumbnail?: { width: number; height: number; rgba: string };
}

/** The NDI sources on the network now, the program's own among them. */
export async function returnSources(): Promise<string[]> {
  const reply = await invokeHost(hostCommands.returnSources);
  return Array.isArray(reply) ? reply.filter((name): name is string => typeof name === 'string') : [];
}

export async function returnStart(source: string): Promise<void> {
  await invokeHost(hostCommands.returnStart, { source });
}

export async function returnStop(): Promise<void> {
  await invokeHost(hostCommands.returnStop);
}

export async function returnStatus(): Promise<ReturnStatus> {
  return await invokeHost(hostCommands.returnStatus) as ReturnStatus;
}

/** Asks where to log the running check: the file's name once logging, false when cancelled. */
export async function returnLog(): Promise<string | false> {
  const reply = await invokeHost(hostCommands.returnLog);
  return typeof reply === 'string' ? reply : false;
}
