import { afterEach, describe, expect, it, vi } from 'vitest';
import { hasHost, invokeHost, type HostBridge } from './bridge';

function installBridge(): ReturnType<typeof vi.fn<HostBridge['invoke']>> {
  const invoke = vi.fn<HostBridge['invoke']>(async () => null);
  vi.stubGlobal('window', { __barsmithHost: { invoke } });
  return invoke;
}

describe('host bridge wrapper', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('reports the bridge only when the host installed it', () => {
    expect(hasHost()).toBe(false);
    vi.stubGlobal('window', {});
    expect(hasHost()).toBe(false);
    installBridge();
    expect(hasHost()).toBe(true);
  });

  it('fails without the bridge instead of calling nothing', async () => {
    vi.stubGlobal('window', {});
    await expect(invokeHost('ndi_status')).rejects.toThrow('no host bridge');
  });

  it.each([
    ['no payload', undefined, {}],
    ['named arguments', { id: 'out-1' }, { id: 'out-1' }],
    ['bytes', new Uint8Array([1, 2, 3]), new Uint8Array([1, 2, 3])],
  ])('passes %s through', async (_label, payload, expected) => {
    const invoke = installBridge();
    await invokeHost('cmd', payload);
    expect(invoke).toHaveBeenCalledWith('cmd', expected, undefined);
  });

  it('turns a Blob into an ArrayBuffer and passes the headers', async () => {
    const invoke = installBridge();
    await invokeHost('export_blob', new Blob([new Uint8Array([7, 8, 9])]), { name: 'a.png' });
    const [, body, options] = invoke.mock.calls[0];
    expect(body).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(body as ArrayBuffer)]).toEqual([7, 8, 9]);
    expect(options).toEqual({ headers: { name: 'a.png' } });
  });

  it('hands on the rejection text of a failed command', async () => {
    vi.stubGlobal('window', { __barsmithHost: { invoke: () => Promise.reject('short frame') } });
    await expect(invokeHost('ndi_frame', new Uint8Array(4), { id: 'x' })).rejects.toBe('short frame');
  });
});
