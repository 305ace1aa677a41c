// Live NDI in the real host: the streaming client, loaded into the page and
// driven through executeScript, feeding the fake NDI runtime, whose trail
// file shows every sender created and destroyed and a digest of every frame.

import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fakeNdiFolder, launchApp, type DesktopApp } from './desktopApp';
import { ndiHarnessScript } from './ndiPage/bundle';

// Sets up window.__ndi: a project with output 1 "WALL" (64 × 36) holding
// surface 2 "S/L" (32 × 36), the client with the panel's elements in the
// document, and a record of every drawing the client made (kind and time).
const setUp = `
  const [ticked] = arguments;
  const h = window.__ndiHarness;
  const state = h.normalizeState({ fps: 25, duration: 10, project: { outputs: [{
    id: 1, name: 'WALL', width: 64, height: 36, ndi: ticked.includes('out-1'), screens: [
      { id: 2, label: 'S/L', x: 0, y: 0, w: 32, h: 36, color: '#00e08a', ndi: ticked.includes('scr-1-2'), card: { pattern: 'standard' } },
    ],
  }] } });
  const panel = {};
  for (const id of ['ndiPanel', 'ndiStatus', 'ndiList']) {
    panel[id] = document.createElement(id === 'ndiPanel' ? 'details' : 'div');
    panel[id].id = id;
    if (id === 'ndiPanel') panel[id].hidden = true;
    document.body.append(panel[id]);
  }
  const drawn = [];
  const platform = {
    ...h.browserPlatform,
    drawCard: (context, card, t) => { drawn.push({ kind: 'card', t }); h.renderCard(context, card, t, {}); },
    drawMap: (context, s, output, t) => { drawn.push({ kind: 'map', t }); h.drawOutputMap(context, s, output, t, null); },
  };
  const client = h.createNdiClient(platform);
  const active = { open: true };
  client.init({ state, isActive: () => active.open, save: () => client.sync() });
  for (let i = 0; i < 100 && client.snapshot().runtimeFound === undefined; i++) await new Promise((r) => setTimeout(r, 50));
  window.__ndi = { h, state, client, active, drawn, panel };
  return client.snapshot().runtimeFound;
`;

// FNV-1a 64 of the pixels of a fresh canvas drawn by the renderers at each
// recorded time, as the fake runtime digests the frames it receives.
const expectedDigests = `
  const { h, state, drawn } = window.__ndi;
  const output = state.project.outputs[0];
  const fnv = (bytes) => {
    let hash = 14695981039346656037n;
    for (const byte of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 1099511628211n);
    return hash.toString(16).padStart(16, '0');
  };
  return drawn.map(({ kind, t }) => {
    const [w, hh] = kind === 'map' ? [output.width, output.height] : [output.screens[0].w, output.screens[0].h];
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = hh;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (kind === 'map') h.drawOutputMap(context, state, output, t, null);
    else h.renderCard(context, h.deriveSurfaceCard(state, output.screens[0]), t, {});
    return kind + ' ' + w + 'x' + hh + ' ' + fnv(context.getImageData(0, 0, w, hh).data);
  });
`;

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function trail(app: DesktopApp): string[] {
  const file = join(app.dir, 'ndi-trail');
  return existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n') : [];
}

async function waitFor(condition: () => boolean | Promise<boolean>, what: string): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function startApp(env: Record<string, string>, dir?: string): Promise<DesktopApp> {
  const app = await launchApp({ env, dir });
  await app.driver.wait(async () => (await app.driver.executeScript('return document.readyState')) === 'complete', 15_000);
  await app.driver.executeScript(await ndiHarnessScript());
  return app;
}

describe('NDI streaming with the fake runtime', () => {
  let app: DesktopApp;
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-ndi-'));
  beforeAll(async () => {
    if (!existsSync(join(fakeNdiFolder, 'libndi.so.6'))) throw new Error(`fake NDI runtime missing in ${fakeNdiFolder}`);
    app = await startApp({ NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: join(dir, 'ndi-trail') }, dir);
  });
  afterAll(async () => {
    await app?.quit();
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  });

  it('streams a ticked surface and output whose frames equal the canvas drawing at their times', async () => {
    expect(await app.run(setUp, ['out-1', 'scr-1-2'])).toBe(true);
    expect(await app.run('return [window.__ndi.panel.ndiPanel.hidden, window.__ndi.panel.ndiStatus.textContent];'))
      .toEqual([false, 'NDI runtime found \u2014 streaming 2 sources.']);
    await waitFor(() => trail(app).filter((line) => line.startsWith('send ')).length >= 8, 'eight frames');
    expect(trail(app).slice(0, 3)).toEqual(['good', 'create 1 BARSMITH - WALL', 'create 2 BARSMITH - WALL S/L']);

    // Stop the timer (no project open) so the drawings and the frames can be compared whole.
    await app.run('window.__ndi.active.open = false; window.__ndi.client.sync();');
    await sleep(300);
    const expected = new Set(await app.run<string[]>(expectedDigests));
    const sends = trail(app).filter((line) => line.startsWith('send '));
    expect(sends.length).toBeGreaterThanOrEqual(8);
    for (const line of sends) {
      const [, instance, size, rate, stride, digest] = line.split(' ');
      const kind = instance === '1' ? 'map' : 'card';
      expect([size, rate, stride]).toEqual(instance === '1' ? ['64x36', '25/1', '256'] : ['32x36', '25/1', '128']);
      expect(expected.has(`${kind} ${size} ${digest}`), `frame ${line} drawn by the client`).toBe(true);
    }
    // Frames at different times differ (the counter moves), so the match is not by chance.
    expect(new Set(sends.map((line) => line.split(' ')[5])).size).toBeGreaterThan(2);
    expect(trail(app).slice(-2)).toEqual(['destroy 1', 'destroy 2']);
  });

  it('restarts the sources of a renamed output under the new names, and every sender at a new frame rate', async () => {
    await app.run(`
      const n = window.__ndi;
      n.active.open = true;
      n.state.project.outputs[0].name = 'LED';
      n.client.sync();
    `);
    await waitFor(() => trail(app).some((line) => line === 'create 4 BARSMITH - LED S/L'), 'the renamed sources');
    expect(trail(app).filter((line) => line.startsWith('create'))).toEqual([
      'create 1 BARSMITH - WALL', 'create 2 BARSMITH - WALL S/L', 'create 3 BARSMITH - LED', 'create 4 BARSMITH - LED S/L',
    ]);
    await app.run('window.__ndi.state.fps = 50; window.__ndi.client.sync();');
    await waitFor(() => trail(app).some((line) => line.startsWith('send 6 ') && line.includes(' 50/1 ')), 'frames at 50 fps');
    const afterChange = trail(app).slice(trail(app).indexOf('create 5 BARSMITH - LED'));
    expect(afterChange.filter((line) => !line.startsWith('send'))).toEqual(
      expect.arrayContaining(['create 5 BARSMITH - LED', 'destroy 4', 'create 6 BARSMITH - LED S/L']));
    expect(await app.run('return window.__ndi.client.snapshot().timerFps;')).toBe(50);

    // Back to the splash: every sender stops.
    await app.run('window.__ndi.active.open = false; window.__ndi.client.sync();');
    await sleep(300);
    const lines = trail(app);
    expect(lines.slice(-2)).toEqual(['destroy 5', 'destroy 6']);
  });
});

describe('NDI panel without the runtime', () => {
  it('disables every box and starts nothing', async () => {
    const app = await startApp({});
    try {
      expect(await app.run(setUp, ['out-1', 'scr-1-2'])).toBe(false);
      const panel = await app.run<{ hidden: boolean; status: string; rows: [string, boolean, boolean][] }>(`
        const { panel, client } = window.__ndi;
        return {
          hidden: panel.ndiPanel.hidden,
          status: panel.ndiStatus.textContent,
          rows: [...panel.ndiList.querySelectorAll('label.check')].map((row) => [row.textContent, row.querySelector('input').checked, row.querySelector('input').disabled]),
          senders: client.snapshot().senders.length,
        };
      `);
      expect(panel).toEqual({
        hidden: false,
        status: 'NDI runtime not found. Install NDI Tools from https://ndi.video/tools/ then restart.',
        rows: [[' WALL (full output)', true, true], [' S/L', true, true]],
        senders: 0,
      });
    } finally {
      await app.quit();
    }
  });
});
