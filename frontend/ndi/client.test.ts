import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizeState, type State } from '../project';
import { createNdiClient, maxFramesInFlight, statusInterval, type NdiClient, type NdiPlatform } from './client';
import { ndiToolsAddress } from './status';
import { fakePanel, type FakeElement } from './testing/fakeDom';

type Call = { command: string; payload: unknown; headers?: Record<string, string> };

interface FakeHost {
  calls: Call[];
  /** Replies of ndi_frame not given yet, oldest first. */
  pendingFrames: { resolve: () => void; skip: () => void; reject: (text: string) => void }[];
  commands(name?: string): Call[];
  answerStatus(reply: string | { reject: string }): Promise<void>;
}

/** Installs a script bridge that records every call; ndi_frame replies wait until a test gives them. */
function installHost(): FakeHost {
  const calls: Call[] = [];
  const pendingFrames: FakeHost['pendingFrames'] = [];
  let answer: (reply: string | { reject: string }) => void = () => {};
  const status = new Promise<string>((resolve, reject) => {
    answer = (reply) => (typeof reply === 'string' ? resolve(reply) : reject(reply.reject));
  });
  const invoke = (command: string, payload: unknown, options?: { headers?: Record<string, string> }) => {
    calls.push({ command, payload, headers: options?.headers });
    if (command === 'ndi_status') return status;
    if (command === 'ndi_frame') {
      return new Promise((resolve, reject) => pendingFrames.push({ resolve: () => resolve(null), skip: () => resolve('skipped'), reject }));
    }
    return Promise.resolve(null);
  };
  vi.stubGlobal('window', { __barsmithHost: { invoke } });
  return {
    calls,
    pendingFrames,
    commands: (name) => calls.filter((call) => name === undefined || call.command === name),
    answerStatus: async (reply) => {
      answer(reply);
      await flush();
    },
  };
}

/** Lets settled promises run their handlers. */
async function flush(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

/** A project with output 1 (ticked, surfaces 2 ticked and 3 not) and output 4 (unticked, surface 5 ticked). */
function project(): State {
  return normalizeState({
    fps: 25,
    duration: 10,
    project: {
      outputs: [
        {
          id: 1, name: 'WALL', width: 1920, height: 1080, ndi: true, screens: [
            { id: 2, label: 'S/L', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', ndi: true, card: {} },
            { id: 3, label: 'S/R', x: 960, y: 0, w: 960, h: 1080, color: '#ff5a5a', card: {} },
          ],
        },
        {
          id: 4, name: 'FLOOR', width: 640, height: 360, screens: [
            { id: 5, label: 'US', x: 0, y: 0, w: 320, h: 180, color: '#ffcc00', ndi: true, card: {} },
          ],
        },
      ],
    },
  });
}

interface Rig {
  client: NdiClient;
  host: FakeHost;
  state: State;
  panel: ReturnType<typeof fakePanel>;
  active: { open: boolean };
  save: ReturnType<typeof vi.fn>;
  /** Times at which each sender was drawn, in call order. */
  drawn: { kind: 'card' | 'map'; t: number; width: number }[];
  platform: NdiPlatform;
}

function rig(options: { host?: boolean; throwOn?: number; stall?: { ms: number }; statusInterval?: number } = {}): Rig {
  const host = options.host === false ? undefined : installHost();
  if (!host) vi.stubGlobal('window', {});
  const state = project();
  const panel = fakePanel();
  const active = { open: true };
  const drawn: Rig['drawn'] = [];
  const platform: NdiPlatform = {
    inHost: () => (globalThis as { window?: { __barsmithHost?: unknown } }).window?.__barsmithHost !== undefined,
    // A stall moves the page's clock on without running its timers, as a busy page does.
    now: () => performance.now() + (options.stall?.ms ?? 0),
    makeSurface: (w, h) => {
      const bytes = new Uint8ClampedArray(w * h * 4).fill(w & 255);
      return { context: {} as never, pixels: () => bytes };
    },
    drawCard: (_context, card, t) => {
      if (card.width === options.throwOn) throw new Error('broken picture');
      drawn.push({ kind: 'card', t, width: card.width });
    },
    drawMap: (_context, _state, output, t) => { drawn.push({ kind: 'map', t, width: output.width }); },
    // The status shows every new count at once unless a test asks otherwise.
    statusInterval: options.statusInterval ?? 0,
  };
  const client = createNdiClient(platform);
  const save = vi.fn(() => client.sync());
  client.init({ state, isActive: () => active.open, save, elements: panel as never });
  return { client, host: host!, state, panel, active, save, drawn, platform };
}

const starts = (host: FakeHost) => host.commands('ndi_start').map((call) => call.payload);
const stops = (host: FakeHost) => host.commands('ndi_stop').map((call) => (call.payload as { id: string }).id);
const frameIds = (host: FakeHost) => host.commands('ndi_frame').map((call) => call.headers?.id);
const ids = (client: NdiClient) => client.snapshot().senders.map((sender) => sender.id);

describe('NDI client', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'performance'] });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  describe('outside the host', () => {
    it('keeps the panel hidden, sends nothing and starts no timer', () => {
      const { client, panel } = rig({ host: false });
      client.sync();
      vi.advanceTimersByTime(1000);
      expect(panel.ndiPanel.hidden).toBe(true);
      expect(panel.ndiStatus.textContent).toBe('');
      expect(panel.ndiList.children).toEqual([]);
      expect(client.snapshot()).toMatchObject({ inHost: false, runtimeFound: undefined, senders: [], timerRunning: false });
    });
  });

  describe('sources', () => {
    it('starts each ticked output, then its ticked surfaces, a surface of an unticked output included', async () => {
      const { client, host, panel } = rig();
      expect(panel.ndiPanel.hidden).toBe(false);
      expect(host.commands().map((call) => call.command)).toEqual(['ndi_status']);
      // Nothing starts before the runtime is known.
      client.sync();
      expect(starts(host)).toEqual([]);

      await host.answerStatus('ok');
      expect(starts(host)).toEqual([
        { id: 'out-1', name: 'BARSMITH - WALL', width: 1920, height: 1080, fpsN: 25, fpsD: 1 },
        { id: 'scr-1-2', name: 'BARSMITH - WALL S/L', width: 960, height: 1080, fpsN: 25, fpsD: 1 },
        { id: 'scr-4-5', name: 'BARSMITH - FLOOR US', width: 320, height: 180, fpsN: 25, fpsD: 1 },
      ]);
      expect(ids(client)).toEqual(['out-1', 'scr-1-2', 'scr-4-5']);
    });

    it('starts nothing and disables every box when the runtime is missing', async () => {
      const { client, host, panel } = rig();
      await host.answerStatus('missing');
      client.sync();
      expect(starts(host)).toEqual([]);
      expect(panel.ndiStatus.textContent).toBe(`NDI runtime not found. Install NDI Tools from ${ndiToolsAddress} then restart.`);
      expect(panel.ndiList.children).toHaveLength(5);
      expect(panel.ndiList.children.every((row) => (row as FakeElement).box.disabled)).toBe(true);
    });

    it('stops every sender and the timer when no project is open', async () => {
      const { client, host, active } = rig();
      await host.answerStatus('ok');
      active.open = false;
      client.sync();
      expect(stops(host)).toEqual(['out-1', 'scr-1-2', 'scr-4-5']);
      expect(client.snapshot()).toMatchObject({ senders: [], timerRunning: false, timerFps: 25 });
      vi.advanceTimersByTime(200);
      expect(frameIds(host)).toEqual([]);
    });
  });

  describe('restarts', () => {
    it.each([
      ['a surface is resized', (s: State) => { s.project.outputs[0]!.screens[0]!.w = 900; }, ['scr-1-2']],
      ['an output is resized', (s: State) => { s.project.outputs[0]!.height = 1200; }, ['out-1']],
      ['an output is renamed', (s: State) => { s.project.outputs[0]!.name = 'LED'; }, ['out-1', 'scr-1-2']],
      ['a surface is relabelled', (s: State) => { s.project.outputs[1]!.screens[0]!.label = 'DS'; }, ['scr-4-5']],
      ['the frame rate changes', (s: State) => { s.fps = 50; }, ['out-1', 'scr-1-2', 'scr-4-5']],
      ['a surface is moved', (s: State) => { s.project.outputs[0]!.screens[0]!.x = 300; }, []],
      ['an output is moved on the canvas', (s: State) => { s.project.outputs[0]!.px = 2000; }, []],
    ])('when %s, restarts exactly the affected senders and keeps the order', async (_label, change, restarted) => {
      const { client, host, state } = rig();
      await host.answerStatus('ok');
      host.calls.length = 0;
      change(state);
      client.sync();
      expect(stops(host)).toEqual(restarted);
      expect(starts(host).map((args) => (args as { id: string }).id)).toEqual(restarted);
      // Each stop goes before its start.
      const order = host.commands().filter((c) => c.command !== 'ndi_frame').map((c) => c.command);
      expect(order).toEqual(restarted.flatMap(() => ['ndi_stop', 'ndi_start']));
      expect(ids(client)).toEqual(['out-1', 'scr-1-2', 'scr-4-5']);
    });

    it('draws the current records after a sync that restarted nothing', async () => {
      const { client, host, state, drawn } = rig();
      await host.answerStatus('ok');
      const fresh = project().project.outputs;
      state.project.outputs = fresh;
      client.sync();
      expect(starts(host)).toHaveLength(3);
      fresh[1]!.screens[0]!.card.bgColor = '#123456';
      vi.advanceTimersByTime(40);
      expect(drawn.map((d) => d.width)).toEqual([1920, 960, 320]);
    });

    it('starts the frame rate on a new sender without restarting the others', async () => {
      const { client, host, state } = rig();
      await host.answerStatus('ok');
      host.calls.length = 0;
      state.project.outputs[0]!.screens[1]!.ndi = true;
      client.sync();
      expect(stops(host)).toEqual([]);
      expect(starts(host)).toEqual([{ id: 'scr-1-3', name: 'BARSMITH - WALL S/R', width: 960, height: 1080, fpsN: 25, fpsD: 1 }]);
      expect(ids(client)).toEqual(['out-1', 'scr-1-2', 'scr-4-5', 'scr-1-3']);
    });
  });

  describe('frame timer', () => {
    it('ticks every 40 ms at 25 fps and every 20 ms at 50, its time base back at 0 on the change', async () => {
      const { client, host, state, drawn } = rig();
      await host.answerStatus('ok');
      expect(client.snapshot()).toMatchObject({ timerFps: 25, timerRunning: true });
      vi.advanceTimersByTime(39);
      expect(drawn).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(drawn.map((d) => d.t)).toEqual([0.04, 0.04, 0.04]);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();

      // Adding a source keeps the timer and its time base.
      state.project.outputs[0]!.screens[1]!.ndi = true;
      client.sync();
      drawn.length = 0;
      vi.advanceTimersByTime(40);
      expect(drawn.map((d) => d.t)).toEqual([0.08, 0.08, 0.08, 0.08]);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();

      vi.advanceTimersByTime(10);
      state.fps = 50;
      client.sync();
      drawn.length = 0;
      vi.advanceTimersByTime(19);
      expect(drawn).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(drawn.map((d) => d.t)).toEqual([0.02, 0.02, 0.02, 0.02]);
      expect(client.snapshot()).toMatchObject({ timerFps: 50 });
    });

    it('after a stall sends the frames that came due, late, as many as a window holds, and counts the older ones lost', async () => {
      const stall = { ms: 0 };
      const { client, host, drawn, panel } = rig({ stall });
      await host.answerStatus('ok');
      vi.advanceTimersByTime(40);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();
      // Frames 2 and 3 came due while the page was busy: they go out with 4.
      stall.ms = 90;
      drawn.length = 0;
      vi.advanceTimersByTime(40);
      expect(drawn.map((d) => d.t)).toEqual([0.08, 0.08, 0.08, 0.12, 0.12, 0.12, 0.16, 0.16, 0.16]);
      expect(client.snapshot().skippedFrames).toBe(0);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();
      drawn.length = 0;
      vi.advanceTimersByTime(30);
      expect(drawn.map((d) => d.t)).toEqual([0.2, 0.2, 0.2]);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();

      // Eight frames (6 to 13) came due while busy, with frame 14: the newest
      // frames a window holds go, the rest are lost.
      stall.ms += 320;
      drawn.length = 0;
      vi.advanceTimersByTime(40);
      const sentTimes = [...new Set(drawn.map((d) => d.t))];
      expect(sentTimes).toEqual(Array.from({ length: maxFramesInFlight }, (_, i) => (15 - maxFramesInFlight + i) / 25));
      const lost = 8 - (maxFramesInFlight - 1);
      expect(client.snapshot().skippedFrames).toBe(lost * 3);
      expect(panel.ndiStatus.textContent).toBe(`NDI runtime found \u2014 streaming 3 sources. ${lost * 3} frames skipped (host busy).`);
    });

    it('gives a source with frames still in flight only the newest late frames its window holds', async () => {
      const stall = { ms: 0 };
      const { client, host, drawn } = rig({ stall });
      await host.answerStatus('ok');
      vi.advanceTimersByTime(40);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();
      // Frames 2 to maxFramesInFlight: the output's stay on their way, the surfaces' are taken.
      for (let tick = 2; tick <= maxFramesInFlight; tick++) {
        vi.advanceTimersByTime(40);
        for (const frame of host.pendingFrames.splice(-2)) frame.resolve();
        await flush();
      }
      expect(client.snapshot().senders.map((s) => s.inFlight)).toEqual([maxFramesInFlight - 1, 0, 0]);
      stall.ms = 90;
      drawn.length = 0;
      vi.advanceTimersByTime(40);
      // Two frames came due while busy, with a third: the output has room for the newest only.
      const last = maxFramesInFlight + 3;
      const times = (width: number) => drawn.filter((d) => d.width === width).map((d) => d.t);
      expect(times(1920)).toEqual([last / 25]);
      expect(times(960)).toEqual([(last - 2) / 25, (last - 1) / 25, last / 25]);
      expect(client.snapshot().skippedFrames).toBe(2);
    });

    it('wraps the source time into the project duration', async () => {
      const { host, state, drawn } = rig();
      state.duration = 1;
      await host.answerStatus('ok');
      for (let tick = 0; tick < 30; tick++) {
        vi.advanceTimersByTime(40);
        for (const frame of host.pendingFrames.splice(0)) frame.resolve();
        await flush();
      }
      expect(drawn.at(-1)!.t).toBeCloseTo(0.2, 9);
      expect(Math.max(...drawn.map((d) => d.t))).toBeLessThan(1);
    });

    it('sends each sender its own pixels with its id, in order', async () => {
      const { host } = rig();
      await host.answerStatus('ok');
      vi.advanceTimersByTime(40);
      const frames = host.commands('ndi_frame');
      expect(frames.map((call) => [call.headers, (call.payload as Uint8ClampedArray).length, (call.payload as Uint8ClampedArray)[0]])).toEqual([
        [{ id: 'out-1', timecode: '400000' }, 1920 * 1080 * 4, 1920 & 255],
        [{ id: 'scr-1-2', timecode: '400000' }, 960 * 1080 * 4, 960 & 255],
        [{ id: 'scr-4-5', timecode: '400000' }, 320 * 180 * 4, 320 & 255],
      ]);
    });

    it.each([
      [59.94, [60000, 1001]],
      [29.97, [30000, 1001]],
      [23.976, [24000, 1001]],
      [50, [50, 1]],
    ] as const)('at %s fps starts senders at %j and stamps frame k with the timecode of k × D / N s', async (fps, [num, den]) => {
      const { host, state } = rig();
      state.fps = fps;
      await host.answerStatus('ok');
      expect(starts(host)[0]).toMatchObject({ fpsN: num, fpsD: den });
      for (let ms = 0; ms < 1000; ms += 5) {
        await vi.advanceTimersByTimeAsync(5);
        for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      }
      const stamps = host.commands('ndi_frame').filter((call) => call.headers?.id === 'out-1').map((call) => Number(call.headers!.timecode));
      expect(stamps.length).toBeGreaterThanOrEqual(Math.floor(num / den) - 1);
      // 100 ns units: frame k is at k × D / N s, to the nearest unit.
      expect(stamps).toEqual(stamps.map((_, i) => Math.round(((i + 1) * den * 1e7) / num)));
    });
  });

  describe('frames in flight', () => {
    it(`keeps at most ${maxFramesInFlight} frames per sender on their way and counts the ticks left out`, async () => {
      const { client, host, panel } = rig();
      await host.answerStatus('ok');
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 3 sources.');
      // Until its first frame is answered a source has not begun: no frame
      // queues behind that first one, and nothing of it is left out.
      vi.advanceTimersByTime(40 * 3);
      expect(frameIds(host)).toEqual(['out-1', 'scr-1-2', 'scr-4-5']);
      expect(client.snapshot().skippedFrames).toBe(0);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();
      vi.advanceTimersByTime(40 * (maxFramesInFlight + 1));
      expect(frameIds(host)).toHaveLength(3 * (maxFramesInFlight + 1));
      expect(client.snapshot().skippedFrames).toBe(3);
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 3 sources. 3 frames skipped (host busy).');

      // One sender's oldest frame is taken: only that sender may send again.
      const sent = frameIds(host);
      host.pendingFrames[1]!.resolve();
      await flush();
      vi.advanceTimersByTime(40);
      expect(frameIds(host).slice(sent.length)).toEqual(['scr-1-2']);
      expect(client.snapshot().skippedFrames).toBe(5);
      expect(client.snapshot().senders.map((s) => s.inFlight)).toEqual([maxFramesInFlight, maxFramesInFlight, maxFramesInFlight]);
    });

    it('frees the window when a frame is refused, too', async () => {
      const { client, host } = rig();
      await host.answerStatus('ok');
      vi.advanceTimersByTime(80);
      for (const frame of host.pendingFrames.splice(0)) frame.reject('unknown NDI sender');
      await flush();
      expect(client.snapshot().senders.map((s) => s.inFlight)).toEqual([0, 0, 0]);
      expect(client.snapshot().skippedFrames).toBe(0);
    });
  });

  describe('skipped frames of a streaming run', () => {
    /** Ticks once, then answers every frame in flight with `answer`. */
    async function tick(host: FakeHost, answer: 'resolve' | 'skip' = 'resolve'): Promise<void> {
      vi.advanceTimersByTime(40);
      for (const frame of host.pendingFrames.splice(0)) frame[answer]();
      await flush();
    }

    it(`shows a new count at most once every ${statusInterval} ms, and the last count once that time is up`, async () => {
      const { client, host, panel } = rig({ statusInterval });
      await host.answerStatus('ok');
      const shown = () => panel.ndiStatus.textContent;
      await tick(host);
      await tick(host, 'skip');
      // The status was written when the sources started, less than an interval ago.
      expect(client.snapshot().skippedFrames).toBe(3);
      expect(shown()).toBe('NDI runtime found \u2014 streaming 3 sources.');
      await tick(host, 'skip');
      expect(client.snapshot().skippedFrames).toBe(6);
      vi.advanceTimersByTime(statusInterval);
      expect(shown()).toMatch(/^NDI runtime found \u2014 streaming 3 sources\. \d+ frames skipped \(host busy\)\.$/);
      // The count of the moment it was shown: at least the six skipped before, at most all skipped since.
      const count = Number(/(\d+) frames/.exec(shown())![1]);
      expect(count).toBeGreaterThanOrEqual(6);
      expect(count).toBeLessThanOrEqual(client.snapshot().skippedFrames);
    });

    it('counts the frames the host skipped for newer ones', async () => {
      const { client, host, panel } = rig();
      await host.answerStatus('ok');
      await tick(host);
      await tick(host, 'skip');
      expect(client.snapshot().skippedFrames).toBe(3);
      expect(client.snapshot().senders.map((s) => s.inFlight)).toEqual([0, 0, 0]);
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 3 sources. 3 frames skipped (host busy).');
    });

    it('draws nothing for a sender whose runtime is behind until the runtime has taken one of its frames', async () => {
      const { client, host, drawn } = rig();
      await host.answerStatus('ok');
      await tick(host);
      vi.advanceTimersByTime(80);
      const [first, , , second] = host.pendingFrames.splice(0);
      // The host left out the output's first frame for its second.
      first!.skip();
      await flush();
      drawn.length = 0;
      vi.advanceTimersByTime(40);
      expect(drawn.map((d) => d.width)).toEqual([960, 320]);
      expect(client.snapshot().skippedFrames).toBe(2);
      second!.resolve();
      await flush();
      drawn.length = 0;
      vi.advanceTimersByTime(40);
      expect(drawn.map((d) => d.width)).toEqual([1920, 960, 320]);
      expect(client.snapshot().skippedFrames).toBe(2);
    });

    it.each([
      ['the splash shows', (rig: Rig) => { rig.active.open = false; }],
      ['every box is unticked', (rig: Rig) => {
        for (const output of rig.state.project.outputs) {
          output.ndi = false;
          for (const surface of output.screens) surface.ndi = false;
        }
      }],
    ])('begins a run at zero and clears it when it ends: %s', async (_label, end) => {
      const setup = rig();
      const { client, host, panel, active, state } = setup;
      const saved = structuredClone(state.project.outputs.map((o) => [o.ndi, o.screens.map((s) => s.ndi)]));
      await host.answerStatus('ok');
      await tick(host);
      vi.advanceTimersByTime(40 * (maxFramesInFlight + 1));
      expect(client.snapshot().skippedFrames).toBe(3);
      const late = host.pendingFrames.splice(0);

      end(setup);
      client.sync();
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 tick a source below to stream it.');
      // Answers of the run that ended count for nothing, now or in the next run.
      for (const frame of late) frame.skip();
      await flush();
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 tick a source below to stream it.');

      active.open = true;
      state.project.outputs.forEach((output, o) => {
        output.ndi = saved[o]![0] as boolean;
        output.screens.forEach((surface, s) => { surface.ndi = (saved[o]![1] as boolean[])[s]; });
      });
      client.sync();
      expect(client.snapshot().skippedFrames).toBe(0);
      await tick(host);
      await tick(host);
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 3 sources.');
      await tick(host, 'skip');
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 3 sources. 3 frames skipped (host busy).');
    });

    it('keeps the count when senders restart inside the run, and when one of several stops', async () => {
      const { client, host, state, panel } = rig();
      await host.answerStatus('ok');
      await tick(host);
      await tick(host, 'skip');
      state.project.outputs[0]!.name = 'LED';
      client.sync();
      state.fps = 50;
      client.sync();
      state.project.outputs[1]!.screens[0]!.ndi = false;
      client.sync();
      expect(stops(host)).toEqual(['out-1', 'scr-1-2', 'out-1', 'scr-1-2', 'scr-4-5', 'scr-4-5']);
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 2 sources. 3 frames skipped (host busy).');
    });
  });

  describe('status line', () => {
    it.each([
      ['one source', ['out-1'], 'NDI runtime found \u2014 streaming 1 source.'],
      ['two sources', ['out-1', 'scr-4-5'], 'NDI runtime found \u2014 streaming 2 sources.'],
      ['no source', [], 'NDI runtime found \u2014 tick a source below to stream it.'],
    ])('%s', async (_label, wanted, text) => {
      const { client, host, state, panel } = rig();
      for (const output of state.project.outputs) {
        output.ndi = wanted.includes(`out-${output.id}`);
        for (const surface of output.screens) surface.ndi = wanted.includes(`scr-${output.id}-${surface.id}`);
      }
      await host.answerStatus('ok');
      expect(ids(client)).toEqual(wanted);
      expect(panel.ndiStatus.textContent).toBe(text);
    });

    it('says the runtime is unavailable when the status call fails, until the next sync', async () => {
      const { client, host, panel } = rig();
      await host.answerStatus({ reject: 'command `ndi_status` not found' });
      expect(panel.ndiStatus.textContent).toBe('NDI unavailable in this build.');
      expect(starts(host)).toEqual([]);
      client.sync();
      expect(panel.ndiStatus.textContent).toBe(`NDI runtime not found. Install NDI Tools from ${ndiToolsAddress} then restart.`);
    });

    it('keeps the last error after streaming recovers', async () => {
      const { host, panel } = rig();
      await host.answerStatus('ok');
      vi.advanceTimersByTime(40);
      host.pendingFrames[0]!.reject('unknown NDI sender');
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();
      vi.advanceTimersByTime(40);
      for (const frame of host.pendingFrames.splice(0)) frame.resolve();
      await flush();
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 3 sources. Last error: unknown NDI sender');
    });

    it('reports a drawing that throws and goes on with the other senders', async () => {
      const { host, panel, drawn } = rig({ throwOn: 960 });
      await host.answerStatus('ok');
      vi.advanceTimersByTime(40);
      expect(frameIds(host)).toEqual(['out-1', 'scr-4-5']);
      expect(drawn.map((d) => d.width)).toEqual([1920, 320]);
      expect(panel.ndiStatus.textContent).toBe('NDI runtime found \u2014 streaming 3 sources. Last error: draw: broken picture');
    });
  });

  describe('list', () => {
    it('lists each output then its surfaces, indented, ticked as stored', async () => {
      const { host, panel } = rig();
      await host.answerStatus('ok');
      const rows = panel.ndiList.children as FakeElement[];
      expect(rows.map((row) => [row.tagName, row.className, row.text, row.style.marginLeft ?? '', row.box.checked, row.box.disabled])).toEqual([
        ['label', 'check', ' WALL (full output)', '', true, false],
        ['label', 'check', ' S/L', '16px', true, false],
        ['label', 'check', ' S/R', '16px', false, false],
        ['label', 'check', ' FLOOR (full output)', '', false, false],
        ['label', 'check', ' US', '16px', true, false],
      ]);
    });

    it('ticking a box sets the record and saves, which streams it', async () => {
      const { client, host, state, panel, save } = rig();
      await host.answerStatus('ok');
      (panel.ndiList.children[3] as FakeElement).box.click();
      expect(state.project.outputs[1]!.ndi).toBe(true);
      expect(save).toHaveBeenCalledTimes(1);
      expect(ids(client)).toEqual(['out-1', 'scr-1-2', 'scr-4-5', 'out-4']);
      // The list was rebuilt by the save's sync.
      (panel.ndiList.children[1] as FakeElement).box.click();
      expect(state.project.outputs[0]!.screens[0]!.ndi).toBe(false);
      expect(stops(host)).toEqual(['scr-1-2']);
    });

    it('leaves the old rows while no project is open', async () => {
      const { client, host, active, panel } = rig();
      await host.answerStatus('ok');
      const rows = panel.ndiList.children;
      active.open = false;
      client.sync();
      expect(panel.ndiList.children).toBe(rows);
    });
  });
});
