import { afterEach, describe, expect, it, vi } from 'vitest';
import { normalizeState, type State } from '../project';
import { createNdiClient, maxFramesInFlight, type NdiPlatform } from './client';
import { createWorkerFrames, type WorkerFrames, type WorkerPort } from './workerFrames';
import type { FromWorker, ToWorker } from './workerMessages';

/** A worker that records what the page posts and answers when told. */
function fakePort(): WorkerPort & { posted: ToWorker[]; reply(message: FromWorker): void } {
  const port = {
    posted: [] as ToWorker[],
    onmessage: null as WorkerPort['onmessage'],
    postMessage(message: ToWorker) { port.posted.push(message); },
    reply(message: FromWorker) { port.onmessage?.({ data: message } as MessageEvent<FromWorker>); },
  };
  return port;
}

async function flush(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

function pictureState(): State {
  return normalizeState({
    fps: 25, duration: 10,
    project: { outputs: [{ id: 1, name: 'WALL', width: 64, height: 36, ndi: true, screens: [
      { id: 2, label: 'S', x: 0, y: 0, w: 32, h: 36, color: '#00e08a', ndi: true, card: { overlays: [{ id: 1, type: 'image', dataURL: 'data:image/png;base64,AAAA' }] } },
    ] }] },
  });
}

const records = (port: ReturnType<typeof fakePort>) => port.posted.filter((m) => m.type === 'record');

describe('the page side of the frame worker', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('posts the record only when it changed, pictures as their bitmaps, held back until every picture is one', async () => {
    const port = fakePort();
    const decoded: ((bitmap: object) => void)[] = [];
    const frames = createWorkerFrames(port, () => new Promise((resolve) => decoded.push(resolve as (bitmap: object) => void)));
    const state = pictureState();
    const overlay = state.project.outputs[0]!.screens[0]!.card.overlays![0]!;
    (overlay as { _bbox?: unknown })._bbox = { x: 1 };

    frames.refresh(state);
    expect(records(port)).toHaveLength(1);
    expect(JSON.stringify(records(port)[0])).not.toMatch(/dataURL|_bbox/);
    frames.refresh(state);
    expect(records(port)).toHaveLength(1);

    const picture = { width: 4, height: 4 };
    overlay.img = picture as never;
    frames.refresh(state);
    frames.refresh(state);
    expect(records(port)).toHaveLength(1); // waits for the bitmap
    expect(decoded).toHaveLength(1); // decoded once
    const bitmap = { bitmapOf: 'picture' };
    decoded[0]!(bitmap);
    await flush();
    expect(records(port)).toHaveLength(2);
    const sent = records(port)[1] as { state: State };
    expect(sent.state.project.outputs[0]!.screens[0]!.card.overlays![0]!.img).toBe(bitmap);
    expect(sent.state).not.toBe(state);
    frames.refresh(state);
    expect(records(port)).toHaveLength(2);

    state.fps = 50;
    frames.refresh(state);
    expect(records(port)).toHaveLength(3);
  });

  it('leaves out a picture that cannot become a bitmap rather than holding the record back', async () => {
    const port = fakePort();
    const frames = createWorkerFrames(port, () => Promise.reject(new Error('bad picture')));
    const state = pictureState();
    state.project.outputs[0]!.screens[0]!.card.overlays![0]!.img = { width: 1, height: 1 } as never;
    frames.refresh(state);
    await flush();
    expect(records(port)).toHaveLength(1);
    expect((records(port)[0] as { state: State }).state.project.outputs[0]!.screens[0]!.card.overlays![0]!.img).toBeUndefined();
  });

  it('settles each frame by its own reply; pixels the worker hands back are sent from the page', async () => {
    const calls: unknown[][] = [];
    vi.stubGlobal('window', { __barsmithHost: { invoke: (...args: unknown[]) => { calls.push(args); return Promise.resolve(null); } } });
    const port = fakePort();
    const frames = createWorkerFrames(port);
    const outcomes: string[] = [];
    const track = (label: string, promise: Promise<string>) => promise.then((outcome) => outcomes.push(`${label} ${outcome}`), (error: unknown) => outcomes.push(`${label} ${String(error)}`));
    track('a', frames.frame('out-1', 0.5));
    track('b', frames.frame('scr-1-2', 0.5));
    track('c', frames.frame('out-1', 0.54));
    track('d', frames.frame('out-1', 0.58));
    expect(port.posted).toEqual([
      { type: 'frame', id: 'out-1', t: 0.5, seq: 1 },
      { type: 'frame', id: 'scr-1-2', t: 0.5, seq: 2 },
      { type: 'frame', id: 'out-1', t: 0.54, seq: 3 },
      { type: 'frame', id: 'out-1', t: 0.58, seq: 4 },
    ]);
    const pixels = new Uint8ClampedArray([1, 2, 3, 4]);
    // Released once sent, not left for the collector.
    const transfer = vi.fn();
    Object.defineProperty(pixels.buffer, 'transfer', { value: transfer });
    port.reply({ type: 'sent', seq: 2, error: 'unknown NDI sender' });
    port.reply({ type: 'pixels', seq: 3, id: 'out-1', pixels });
    port.reply({ type: 'sent', seq: 1, timing: { drawMs: 2, readMs: 3, sendMs: 4 } });
    port.reply({ type: 'sent', seq: 1 }); // a stray repeat settles nothing
    // The host skipped it for a newer frame while it waited for its sender.
    port.reply({ type: 'sent', seq: 4, outcome: 'skipped' });
    await flush();
    expect(outcomes.sort()).toEqual(['a sent', 'b unknown NDI sender', 'c sent', 'd skipped']);
    expect(calls).toEqual([['ndi_frame', pixels, { headers: { id: 'out-1' } }]]);
    expect(transfer.mock.calls).toEqual([[0]]);
    expect(frames.timings).toEqual({ frames: 1, drawMs: 2, readMs: 3, sendMs: 4 });
  });
});

describe('the client with a frame worker', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('hands every frame to the worker, never draws here, and keeps the in-flight bound and the skipped count', async () => {
    const started: string[] = [];
    vi.stubGlobal('window', { __barsmithHost: { invoke: (command: string) => {
      started.push(command);
      return Promise.resolve(command === 'ndi_status' ? 'ok' : null);
    } } });
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'performance'] });
    const port = fakePort();
    let made = 0;
    const platform: NdiPlatform = {
      inHost: () => true,
      now: () => performance.now(),
      makeSurface: () => { throw new Error('drawn on the main thread'); },
      drawCard: () => { throw new Error('drawn on the main thread'); },
      drawMap: () => { throw new Error('drawn on the main thread'); },
      makeFrameWorker: (): WorkerFrames => { made += 1; return createWorkerFrames(port); },
    };
    const client = createNdiClient(platform);
    const state = pictureState();
    client.init({ state, isActive: () => true, save: () => client.sync(), elements: {} });
    await flush();
    expect(made).toBe(1); // started with the runtime found, before any frame
    expect(port.posted.filter((m) => m.type === 'senders')).toEqual([{ type: 'senders', senders: [
      { id: 'out-1', w: 64, h: 36, outputId: 1, surfaceId: null },
      { id: 'scr-1-2', w: 32, h: 36, outputId: 1, surfaceId: 2 },
    ] }]);
    expect(records(port)).toHaveLength(1);

    for (let tick = 0; tick < 3; tick++) vi.advanceTimersByTime(40);
    const asked = () => port.posted.filter((m): m is Extract<ToWorker, { type: 'frame' }> => m.type === 'frame');
    // Neither source has begun: one frame each, and nothing left out yet.
    expect(asked().map((m) => m.id)).toEqual(['out-1', 'scr-1-2']);
    expect(client.snapshot().skippedFrames).toBe(0);

    port.reply({ type: 'sent', seq: asked()[0]!.seq });
    port.reply({ type: 'sent', seq: asked()[1]!.seq, error: 'short frame' });
    await flush();
    expect(client.snapshot().senders.map((s) => s.inFlight)).toEqual([0, 0]);
    expect(client.snapshot().lastNdiError).toBe('short frame');

    // A change to the record between saves reaches the worker with the next tick.
    state.project.outputs[0]!.screens[0]!.card.pattern = 'smpte';
    vi.advanceTimersByTime(40);
    expect(records(port)).toHaveLength(2);
    for (let tick = 1; tick < maxFramesInFlight + 1; tick++) vi.advanceTimersByTime(40);
    expect(asked()).toHaveLength(2 + 2 * maxFramesInFlight);
    expect(client.snapshot().senders.map((s) => s.inFlight)).toEqual([maxFramesInFlight, maxFramesInFlight]);
    expect(client.snapshot().skippedFrames).toBe(2);
    expect(made).toBe(1);
    expect(started.filter((c) => c === 'ndi_frame')).toEqual([]);
  });

  it('says nothing of a frame refused after its sender was restarted', async () => {
    vi.stubGlobal('window', { __barsmithHost: { invoke: (command: string) => Promise.resolve(command === 'ndi_status' ? 'ok' : null) } });
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'performance'] });
    const port = fakePort();
    const client = createNdiClient({
      inHost: () => true, now: () => 1000,
      makeSurface: () => { throw new Error('unused'); }, drawCard: () => {}, drawMap: () => {},
      makeFrameWorker: () => createWorkerFrames(port),
    });
    const state = pictureState();
    client.init({ state, isActive: () => true, save: () => client.sync(), elements: {} });
    await flush();
    vi.advanceTimersByTime(40);
    const [old] = port.posted.filter((m): m is Extract<ToWorker, { type: 'frame' }> => m.type === 'frame');
    state.project.outputs[0]!.width = 128;
    client.sync();
    port.reply({ type: 'sent', seq: old!.seq, error: 'unknown NDI sender' });
    await flush();
    expect(client.snapshot().lastNdiError).toBe('');
    expect(client.snapshot().senders.map((s) => [s.id, s.w, s.inFlight])).toEqual([['out-1', 128, 0], ['scr-1-2', 32, 1]]);
  });
});
