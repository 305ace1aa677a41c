import { afterEach, describe, expect, it, vi } from 'vitest';
import { decodeBase64, encoderInput, encoderOpen } from './encoders';

type Done = (ok: boolean, text: string) => void;

function install(take: boolean, reply: unknown) {
  const invoke = vi.fn(async (..._args: unknown[]) => reply);
  const answers: Done[] = [];
  const sendFrame = vi.fn((_command: string, _headers: string, _bytes: unknown, done: Done) => {
    if (take) answers.push(done);
    return take;
  });
  vi.stubGlobal('window', { __barsmithHost: { invoke }, barsmith: { sendFrame } });
  return { invoke, sendFrame, answers };
}

describe('host encoder commands', () => {
  afterEach(() => vi.unstubAllGlobals());
  const pixels = new Uint8Array([1, 2, 3, 4]);

  it('decodes base64 into bytes', () => {
    expect(Array.from(decodeBase64('AWQAKP8='))).toEqual([1, 0x64, 0, 0x28, 0xff]);
  });

  it('opens with the arguments given and decodes the record', async () => {
    const { invoke } = install(true, { id: 'enc-1', description: 'EYg=', priming: 1024, frameSize: 1024 });
    expect(await encoderOpen({ kind: 'aac', sampleRate: 48_000, channels: 1, bitrate: 96_000 }))
      .toEqual({ id: 'enc-1', description: new Uint8Array([0x11, 0x88]), priming: 1024, frameSize: 1024 });
    expect(invoke.mock.calls[0]).toEqual(['encoder_open', { kind: 'aac', sampleRate: 48_000, channels: 1, bitrate: 96_000 }, undefined]);
  });

  it.each([
    // via, the region takes it, what goes to the region and what as a request
    ['shared', true, 1, 0],
    ['shared', false, 1, 0],
    ['any', false, 1, 1],
    ['request', true, 0, 1],
  ] as const)('input via %s (region free: %s): %i to the region, %i as requests', async (via, take, shared, requests) => {
    const { invoke, sendFrame, answers } = install(take, { chunks: [{ key: true, index: 3, data: 'AAAAAWU=' }] });
    const sent = encoderInput('enc-1', pixels, 3, true, via);
    expect(sendFrame).toHaveBeenCalledTimes(shared);
    expect(invoke).toHaveBeenCalledTimes(requests);
    if (via === 'shared' && !take) return expect(sent).toBeUndefined();
    if (sendFrame.mock.calls[0]) expect([decodeURIComponent(sendFrame.mock.calls[0][0]), decodeURIComponent(sendFrame.mock.calls[0][1])]).toEqual(['encoder_input', '{"id":"enc-1","index":"3","key":"1"}']);
    if (requests) expect(invoke.mock.calls[0]).toEqual(['encoder_input', pixels, { headers: { id: 'enc-1', index: '3', key: '1' } }]);
    answers[0]?.(true, JSON.stringify({ chunks: [{ key: true, index: 3, data: 'AAAAAWU=' }] }));
    expect(await sent).toEqual([{ key: true, index: 3, data: new Uint8Array([0, 0, 0, 1, 0x65]) }]);
  });

  it('turns the host\'s error text into an Error', async () => {
    const { answers } = install(true, null);
    const sent = encoderInput('enc-1', pixels, 0, false, 'shared')!;
    answers[0]!(false, 'unknown encoder enc-1');
    await expect(sent).rejects.toThrow('unknown encoder enc-1');
  });
});
