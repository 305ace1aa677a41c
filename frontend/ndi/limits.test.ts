import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { normalizeState, type State } from '../project';
import { createNdiClient, type NdiPlatform } from './client';
import { fakePanel } from './testing/fakeDom';

// Sources too large for any canvas: no sender, no surface, no `ndi_start`,
// and the status line says which and why.

/** The host bridge: records every call and answers at once, the runtime found. */
function installHost() {
  const calls: { command: string; payload: unknown }[] = [];
  const invoke = (command: string, payload: unknown) => {
    calls.push({ command, payload });
    return Promise.resolve(command === 'ndi_status' ? 'ok' : null);
  };
  vi.stubGlobal('window', { __barsmithHost: { invoke } });
  return calls;
}

async function flush(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

/** WALL (ticked, 2^31 px wide) with a ticked fine surface and a ticked surface of too many pixels. */
function project(): State {
  return normalizeState({
    fps: 25,
    duration: 10,
    project: {
      outputs: [{
        id: 1, name: 'WALL', width: 2147483648, height: 1080, ndi: true, screens: [
          { id: 2, label: 'S/L', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', ndi: true, card: {} },
          { id: 3, label: 'BIG', x: 0, y: 0, w: 16384, h: 16385, color: '#ff5a5a', ndi: true, card: {} },
        ],
      }],
    },
  });
}

async function rig() {
  const calls = installHost();
  const state = project();
  const panel = fakePanel();
  const surfaces: [number, number][] = [];
  const platform: NdiPlatform = {
    inHost: () => true,
    now: () => performance.now(),
    makeSurface: (w, h) => {
      surfaces.push([w, h]);
      return { context: {} as never, pixels: () => new Uint8ClampedArray(4) };
    },
    drawCard: () => {},
    drawMap: () => {},
  };
  const client = createNdiClient(platform);
  client.init({ state, isActive: () => true, save: () => client.sync(), elements: panel as never });
  await flush();
  const commands = (name: string) => calls.filter((c) => c.command === name).map((c) => (c.payload as { id: string }).id);
  return { client, state, panel, surfaces, commands };
}

const wall = 'BARSMITH - WALL not sent: Output too large to send over NDI: 2147483648 × 1080 px (largest 65535 px per side).';
const big = 'BARSMITH - WALL BIG not sent: Card too large to send over NDI: 16384 × 16385 px (largest 268435456 px in all).';

describe('NDI sources past the canvas limits', () => {
  beforeEach(() => { vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'performance'] }); });
  afterEach(() => { vi.useRealTimers(); vi.unstubAllGlobals(); });

  it('refuses them with the reason on the status line and streams the rest', async () => {
    const { client, panel, surfaces, commands } = await rig();
    expect(commands('ndi_start')).toEqual(['scr-1-2']);
    expect(surfaces).toEqual([[960, 1080]]);
    expect(client.snapshot().senders.map((s) => s.id)).toEqual(['scr-1-2']);
    expect(panel.ndiStatus.textContent).toBe(`NDI runtime found \u2014 streaming 1 source. ${wall} ${big}`);
  });

  it('starts a refused source once its size is mended, and stops a running one that grows past the limit', async () => {
    const { client, state, panel, commands } = await rig();
    const output = state.project.outputs[0]!;
    output.width = 1920;
    client.sync();
    expect(commands('ndi_start')).toEqual(['scr-1-2', 'out-1']);
    expect(panel.ndiStatus.textContent).toBe(`NDI runtime found \u2014 streaming 2 sources. ${big}`);

    output.screens[0]!.w = 1e308;
    client.sync();
    expect(commands('ndi_stop')).toEqual(['scr-1-2']);
    expect(commands('ndi_start')).toEqual(['scr-1-2', 'out-1']);
    expect(client.snapshot().senders.map((s) => s.id)).toEqual(['out-1']);
    expect(panel.ndiStatus.textContent).toContain('BARSMITH - WALL S/L not sent: Card too large to send over NDI: 1e+308 × 1080 px');
  });
});
