import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from '../host/bridge';
import { revokeDelayMs, saveBlob } from './saveBlob';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('saveBlob inside the host', () => {
  it('sends the bytes with the name header, in order, without waiting for replies', async () => {
    const replies: Array<(value: unknown) => void> = [];
    const invoke = vi.fn<HostBridge['invoke']>(() => new Promise((resolve) => { replies.push(resolve); }));
    vi.stubGlobal('window', { __barsmithHost: { invoke } });

    // A large file's bytes can take longer to read than a small one's.
    const big = new Blob([new Uint8Array(4 << 20).fill(1)]);
    const read = big.arrayBuffer.bind(big);
    big.arrayBuffer = () => new Promise((resolve) => setTimeout(() => resolve(read()), 30));
    const small = new Blob([new Uint8Array([7, 8])]);
    expect(saveBlob(big, 'first.mp4')).toBeUndefined();
    saveBlob(small, 'second.png');

    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
    expect(replies).toHaveLength(2); // both sent, none answered
    const [[command, body, options], [, secondBody, secondOptions]] = invoke.mock.calls as unknown as Array<[string, ArrayBuffer, unknown]>;
    expect(command).toBe('export_blob');
    expect(options).toEqual({ headers: { name: 'first.mp4' } });
    expect(body.byteLength).toBe(4 << 20);
    expect(secondOptions).toEqual({ headers: { name: 'second.png' } });
    expect([...new Uint8Array(secondBody)]).toEqual([7, 8]);
  });

  it('stays quiet when the host reports a failure, and keeps sending later files', async () => {
    const invoke = vi.fn<HostBridge['invoke']>(() => Promise.reject('cancelled'));
    vi.stubGlobal('window', { __barsmithHost: { invoke } });
    saveBlob(new Blob(['a']), 'a.json');
    saveBlob(new Blob(['b']), 'b.json');
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
  });
});

describe('saveBlob in a browser', () => {
  it('clicks a download link once and revokes its URL after ten seconds', () => {
    vi.useFakeTimers();
    const link = { href: '', download: '', click: vi.fn() };
    vi.stubGlobal('window', {});
    vi.stubGlobal('document', { createElement: vi.fn(() => link) });
    const create = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x');
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    const blob = new Blob(['{}'], { type: 'application/json' });

    saveBlob(blob, 'barsmith-project.json');
    expect(create).toHaveBeenCalledWith(blob);
    expect(link).toMatchObject({ href: 'blob:x', download: 'barsmith-project.json' });
    expect(link.click).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(revokeDelayMs - 1);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith('blob:x');
    create.mockRestore();
    revoke.mockRestore();
  });
});
