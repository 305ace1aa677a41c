// The only front-end module that knows the desktop host's script bridge.
// In a plain browser the bridge is absent and callers fall back to browser
// behaviour (downloads instead of save dialogs, no NDI).

export type HostPayload = Record<string, unknown> | ArrayBuffer | ArrayBufferView | Blob;

export interface HostBridge {
  invoke(command: string, payload?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
}

declare global {
  interface Window {
    __barsmithHost?: HostBridge;
  }
}

export function hostBridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__barsmithHost;
}

export function hasHost(): boolean {
  return hostBridge() !== undefined;
}

/**
 * Calls a host command. Named arguments go as a plain object, bytes as a raw
 * body with their one parameter in `headers`. Blobs become bytes first: the
 * web view cannot send a Blob body. Resolves with the command's JSON reply;
 * rejects with the host's error text (a string).
 */
export async function invokeHost(command: string, payload?: HostPayload, headers?: Record<string, string>): Promise<unknown> {
  const bridge = hostBridge();
  if (!bridge) throw new Error('no host bridge');
  const body = payload instanceof Blob ? await payload.arrayBuffer() : payload;
  return bridge.invoke(command, body ?? {}, headers ? { headers } : undefined);
}

/**
 * The desktop host's web extension: copies a frame's bytes into a slot of a
 * shared memory region the host maps once, far cheaper for large frames than
 * a request body. `sendFrame` returns false when it cannot take the frame now
 * (every slot still waits for the host's answer); `done` reports the answer.
 */
export interface FrameChannel {
  sendFrame(command: string, headers: string, bytes: ArrayBuffer | ArrayBufferView, done: (ok: boolean, text: string) => void): boolean;
}

declare global {
  interface Window {
    barsmith?: FrameChannel;
  }
}

let sharedFrames = 0;
// Frames are copied here before the extension reads them. Bytes that native
// code has read are pinned for good by the script engine: they can then never
// be released early nor moved to another thread, and the caller's buffers
// must stay free to do both.
let staging = new Uint8Array(0);

function staged(bytes: ArrayBuffer | ArrayBufferView): Uint8Array {
  const source = ArrayBuffer.isView(bytes) ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength) : new Uint8Array(bytes);
  if (staging.byteLength < source.byteLength) staging = new Uint8Array(source.byteLength);
  const view = staging.subarray(0, source.byteLength);
  view.set(source);
  return view;
}

/**
 * Frees pixels the host has taken now, not at the page's next collection.
 * Left for the collector, frames of many megabytes pile up by the dozen (a
 * 4K export held about a gigabyte), their memory goes back to the system,
 * and every read-back then fills fresh pages: a fault per 4 KiB, 10–15 ms a
 * 1080p frame. Only for bytes nothing else reads: their buffer is detached.
 */
export function releaseBytes(bytes: ArrayBufferView): void {
  const buffer = bytes.buffer as ArrayBuffer & { transfer?: (length: number) => ArrayBuffer };
  try {
    buffer.transfer?.(0);
  } catch {
    // already detached, or not transferable: nothing to free
  }
}

/** How many frames the shared frame region has taken so far. */
export function sharedFramesSent(): number {
  return sharedFrames;
}

function frameChannel(): FrameChannel | undefined {
  if (typeof window === 'undefined' || !hostBridge()) return undefined;
  const channel = window.barsmith;
  return channel && typeof channel.sendFrame === 'function' ? channel : undefined;
}

/** True when frames can go through the shared frame region. */
export function hasSharedFrames(): boolean {
  return frameChannel() !== undefined;
}

/**
 * Makes a call with a raw body through the shared frame region: resolves with
 * the command's JSON reply, rejects with the host's error text. Undefined
 * when the region cannot take it now: the caller uses `invokeHost` instead.
 */
export function invokeSharedFrame(command: string, bytes: ArrayBuffer | ArrayBufferView, headers: Record<string, string>): Promise<unknown> | undefined {
  const channel = frameChannel();
  if (!channel) return undefined;
  let settle: (ok: boolean, text: string) => void = () => {};
  const answered = new Promise<unknown>((resolve, reject) => {
    settle = (ok, text) => {
      if (!ok) return reject(text);
      // Thrown here it would land in the extension, not with the caller.
      try {
        resolve(JSON.parse(text));
      } catch (error) {
        reject(error);
      }
    };
  });
  // The extension copies the staged bytes into its region before it returns.
  const taken = channel.sendFrame(encodeURIComponent(command), encodeURIComponent(JSON.stringify(headers)), staged(bytes), (ok, text) => settle(ok, text));
  if (!taken) return undefined;
  sharedFrames += 1;
  return answered;
}
