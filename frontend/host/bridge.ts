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
