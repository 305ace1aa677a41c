import { afterEach, describe, expect, it, vi } from 'vitest';
import { diag, exportBlob, ndiFrame, ndiStart, ndiStatus, ndiStop } from './commands';

function installBridge(reply: unknown = null) {
  const invoke = vi.fn(async (..._args: unknown[]) => reply);
  vi.stubGlobal('window', { __barsmithHost: { invoke } });
  return invoke;
}

describe('host commands', () => {
  afterEach(() => vi.unstubAllGlobals());

  const pixels = new Uint8ClampedArray([1, 2, 3, 4]);
  it.each([
    ['ndiStatus', () => ndiStatus(), ['ndi_status', {}, undefined]],
    ['ndiStart', () => ndiStart({ id: 'out-1', name: 'BARSMITH - A', width: 4, height: 2, fpsN: 50, fpsD: 1 }),
      ['ndi_start', { id: 'out-1', name: 'BARSMITH - A', width: 4, height: 2, fpsN: 50, fpsD: 1 }, undefined]],
    ['ndiFrame', () => ndiFrame('scr-1-2', pixels), ['ndi_frame', pixels, { headers: { id: 'scr-1-2' } }]],
    ['ndiStop', () => ndiStop('out-1'), ['ndi_stop', { id: 'out-1' }, undefined]],
    ['diag', () => diag('hello'), ['diag', { msg: 'hello' }, undefined]],
    ['exportBlob', () => exportBlob(pixels, 'card.png'), ['export_blob', pixels, { headers: { name: 'card.png', reply: 'name' } }]],
  ])('%s sends its command with its keys', async (_name, call, expected) => {
    const invoke = installBridge();
    await call();
    expect(invoke.mock.calls).toEqual([expected]);
  });

  it('sends only the keys of ndi_start, whatever else the record holds', async () => {
    const invoke = installBridge();
    const args = { id: 'out-1', name: 'A', width: 1, height: 1, fpsN: 25, fpsD: 1, extra: true };
    await ndiStart(args);
    expect(Object.keys(invoke.mock.calls[0]![1] as object)).toEqual(['id', 'name', 'width', 'height', 'fpsN', 'fpsD']);
  });

  it.each([
    ['opening.mp4', 'opening.mp4'], [true, 'x.bin'], [false, false], [null, false],
  ])('exportBlob reply %j → %j', async (reply, written) => {
    installBridge(reply);
    expect(await exportBlob(new Uint8Array(1), 'x.bin')).toBe(written);
  });

  it('hands on the status reply and the host error text', async () => {
    installBridge('missing');
    expect(await ndiStatus()).toBe('missing');
    vi.stubGlobal('window', { __barsmithHost: { invoke: () => Promise.reject('unknown NDI sender') } });
    await expect(ndiFrame('out-9', pixels)).rejects.toBe('unknown NDI sender');
  });
  it.each([
    [null, 'sent'], ['skipped', 'skipped'],
  ])('ndiFrame reply %j as a request → %j', async (reply, outcome) => {
    installBridge(reply);
    expect(await ndiFrame('out-1', pixels)).toBe(outcome);
  });

  describe('ndiFrame through the shared frame region', () => {
    type Done = (ok: boolean, text: string) => void;
    function installChannel(take: boolean) {
      const invoke = installBridge(null);
      const answers: Done[] = [];
      const sendFrame = vi.fn((_command: string, _headers: string, _bytes: unknown, done: Done) => {
        if (take) answers.push(done);
        return take;
      });
      vi.stubGlobal('window', { __barsmithHost: { invoke }, barsmith: { sendFrame } });
      return { invoke, sendFrame, answers };
    }

    it('hands the pixels and the encoded id to the region, and settles with the host\'s answer', async () => {
      const { invoke, sendFrame, answers } = installChannel(true);
      const first = ndiFrame('scr-1-2', pixels);
      const second = ndiFrame('out-"x"', pixels);
      expect(sendFrame.mock.calls.map((call) => [call[0], decodeURIComponent(call[1]), Array.from(call[2] as Uint8Array)])).toEqual([
        ['ndi_frame', '{"id":"scr-1-2"}', Array.from(pixels)], ['ndi_frame', '{"id":"out-\\"x\\""}', Array.from(pixels)],
      ]);
      answers[1]!(false, 'ndi_frame: unknown sender');
      answers[0]!(true, 'null');
      await expect(first).resolves.toBe('sent');
      await expect(second).rejects.toBe('ndi_frame: unknown sender');
      expect(invoke).not.toHaveBeenCalled();
    });

    it('hands the region a copy of exactly the caller\'s bytes, never the caller\'s own buffer', () => {
      // Bytes native code has read can never be released or moved again: the caller's must stay free.
      const seen: { bytes: number[]; callers: boolean }[] = [];
      const caller = new Uint8ClampedArray([9, 9, 1, 2, 3, 4, 9]).subarray(2, 6);
      const larger = new Uint8ClampedArray([5, 6, 7, 8, 9, 10]);
      vi.stubGlobal('window', { __barsmithHost: { invoke: installBridge(null) }, barsmith: { sendFrame: (_command: string, _headers: string, bytes: ArrayBufferView) => {
        seen.push({ bytes: Array.from(bytes as Uint8Array), callers: bytes.buffer === caller.buffer || bytes.buffer === larger.buffer });
        return true;
      } } });
      void ndiFrame('out-1', caller);
      void ndiFrame('out-1', larger);
      void ndiFrame('out-1', caller.buffer);
      expect(seen).toEqual([
        { bytes: [1, 2, 3, 4], callers: false },
        { bytes: [5, 6, 7, 8, 9, 10], callers: false },
        { bytes: [9, 9, 1, 2, 3, 4, 9], callers: false },
      ]);
    });

    it.each([
      ['null', 'sent'], ['"skipped"', 'skipped'],
    ])('answer %s → %j', async (text, outcome) => {
      const { answers } = installChannel(true);
      const frame = ndiFrame('out-1', pixels);
      answers[0]!(true, text);
      await expect(frame).resolves.toBe(outcome);
    });

    it('takes the request path when every slot is busy', async () => {
      const { invoke, sendFrame } = installChannel(false);
      await ndiFrame('scr-1-2', pixels);
      expect(sendFrame).toHaveBeenCalledTimes(1);
      expect(invoke.mock.calls).toEqual([['ndi_frame', pixels, { headers: { id: 'scr-1-2' } }]]);
    });
  });
});
