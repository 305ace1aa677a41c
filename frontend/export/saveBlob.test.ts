import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from '../host';
import { revokeDelayMs, saveBlob } from './saveBlob';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('saveBlob inside the host', () => {
  it('sends the bytes with the name header, one file at a time in the order handed over', async () => {
    const replies: Array<(value: unknown) => void> = [];
    const invoke = vi.fn<HostBridge['invoke']>(() => new Promise((resolve) => { replies.push(resolve); }));
    vi.stubGlobal('window', { __barsmithHost: { invoke } });

    // A large file's bytes can take longer to read than a small one's.
    const big = new Blob([new Uint8Array(4 << 20).fill(1)]);
    const read = big.arrayBuffer.bind(big);
    big.arrayBuffer = () => new Promise((resolve) => setTimeout(() => resolve(read()), 30));
    const small = new Blob([new Uint8Array([7, 8])]);
    const first = saveBlob(big, 'first.mp4');
    const second = saveBlob(small, 'second.png');

    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(invoke).toHaveBeenCalledTimes(1); // the second dialog waits for the first answer
    const [[command, body, options]] = invoke.mock.calls as unknown as Array<[string, ArrayBuffer, unknown]>;
    expect(command).toBe('export_blob');
    expect(options).toEqual({ headers: { name: 'first.mp4', reply: 'name' } });
    expect(body.byteLength).toBe(4 << 20);

    replies[0]!('first.mp4');
    expect(await first).toEqual({ kind: 'saved', name: 'first.mp4' });
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
    const [, secondBody, secondOptions] = invoke.mock.calls[1] as unknown as [string, ArrayBuffer, unknown];
    expect(secondOptions).toEqual({ headers: { name: 'second.png', reply: 'name' } });
    expect([...new Uint8Array(secondBody)]).toEqual([7, 8]);
    replies[1]!(false);
    expect(await second).toEqual({ kind: 'cancelled' });
  });

  it.each<[string, () => Promise<unknown>, unknown]>([
    ['a name: written under it', async () => 'renamed.json', { kind: 'saved', name: 'renamed.json' }],
    ['true: written under the suggested name', async () => true, { kind: 'saved', name: 'a.json' }],
    ['false: the dialog was cancelled', async () => false, { kind: 'cancelled' }],
    ['an error text: not written, with the host\'s reason', () => Promise.reject('Permission denied'), { kind: 'failed', error: 'Permission denied' }],
    ['a failed call', () => Promise.reject(new Error('Load failed')), { kind: 'failed', error: 'Load failed' }],
  ])('turns the host\'s answer %s into the outcome', async (_label, reply, outcome) => {
    vi.stubGlobal('window', { __barsmithHost: { invoke: vi.fn<HostBridge['invoke']>(reply) } });
    expect(await saveBlob(new Blob(['a']), 'a.json')).toEqual(outcome);
  });

  it('keeps asking for later files after a failure', async () => {
    const invoke = vi.fn<HostBridge['invoke']>()
      .mockImplementationOnce(() => Promise.reject('No space left on device'))
      .mockImplementationOnce(async () => 'b.json');
    vi.stubGlobal('window', { __barsmithHost: { invoke } });
    const outcomes = await Promise.all([saveBlob(new Blob(['a']), 'a.json'), saveBlob(new Blob(['b']), 'b.json')]);
    expect(outcomes).toEqual([{ kind: 'failed', error: 'No space left on device' }, { kind: 'saved', name: 'b.json' }]);
  });
});

describe('saveBlob in a browser', () => {
  it('clicks a download link once, reports the download, and revokes its URL after ten seconds', async () => {
    vi.useFakeTimers();
    const link = { href: '', download: '', click: vi.fn() };
    vi.stubGlobal('window', {});
    vi.stubGlobal('document', { createElement: vi.fn(() => link) });
    const create = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x');
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    const blob = new Blob(['{}'], { type: 'application/json' });

    const outcome = saveBlob(blob, 'barsmith-project.json');
    expect(create).toHaveBeenCalledWith(blob);
    expect(link).toMatchObject({ href: 'blob:x', download: 'barsmith-project.json' });
    expect(link.click).toHaveBeenCalledOnce();
    expect(await outcome).toEqual({ kind: 'downloaded' });
    vi.advanceTimersByTime(revokeDelayMs - 1);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith('blob:x');
    create.mockRestore();
    revoke.mockRestore();
  });
});
