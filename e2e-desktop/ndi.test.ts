// Live NDI from the editor in the real host: boxes ticked in the NDI panel,
// outputs renamed, the frame rate changed and the splash reached through the
// editor's own controls, feeding the fake NDI runtime, whose trail file shows
// every sender created and destroyed and a digest of every frame.

import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fakeNdiFolder, launchApp, repoRoot, type DesktopApp } from './desktopApp';
import { ndiHarnessScript } from './ndiPage/bundle';
import { newSmallProject } from './projects';

// Frame k of a sender is drawn at k / fps seconds after its clock started.
// The frames that reached the runtime must be such drawings, in rising order:
// each is looked up among the drawings at frames 0, 1, 2, … after the last.
function expectFrameSequence(arrived: string[], drawn: string[]): void {
  let next = 0;
  for (const [index, digest] of arrived.entries()) {
    const frame = drawn.indexOf(digest, next);
    expect(frame, `arrival ${index} is the card at a frame time after the one before`).toBeGreaterThanOrEqual(0);
    next = frame + 1;
  }
}

const statusText = (app: DesktopApp) => app.run<string>('return document.getElementById("ndiStatus").textContent;');

/** The count of frames skipped in the status line, 0 when it names none. */
function skippedShown(status: string): number {
  return Number(/ (\d+) frames? skipped/.exec(status)?.[1] ?? 0);
}

/** The status line while streaming `n` sources; frames skipped under load are allowed. */
const streamingText = (n: number) => new RegExp(`^NDI runtime found \u2014 streaming ${n} sources?\\.( \\d+ frames? skipped \\(host busy\\)\\.)?$`);

// FNV-1a 64 of the pixels of a fresh canvas holding the card of surface 2 of
// output 1 at each of the first `frames` frame times at 25 fps, as the fake
// runtime digests frames.
const surfaceDigests = `
  const [frames] = arguments;
  const h = window.__ndiHarness;
  const state = window.__barsmith.state;
  const screen = state.project.outputs[0].screens[0];
  const times = Array.from({ length: frames }, (_, k) => (k / 25) % state.duration);
  const fnv = (bytes) => {
    let hash = 14695981039346656037n;
    for (const byte of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 1099511628211n);
    return hash.toString(16).padStart(16, '0');
  };
  return times.map((t) => {
    const canvas = document.createElement('canvas');
    canvas.width = screen.w;
    canvas.height = screen.h;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    h.renderCard(context, h.deriveSurfaceCard(state, screen), t, {});
    return fnv(context.getImageData(0, 0, screen.w, screen.h).data);
  });
`;

// The web view's helpers may still be writing their caches for a moment.
function removeBestEffort(dir: string): void {
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.warn(`could not remove ${dir}: ${String(error)}`);
  }
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function trail(app: DesktopApp): string[] {
  const file = join(app.dir, 'ndi-trail');
  return existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n') : [];
}

const sends = (app: DesktopApp) => trail(app).filter((line) => line.startsWith('send '));

async function waitFor(condition: () => boolean | Promise<boolean>, what: string): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function startEditor(env: Record<string, string>, dir?: string): Promise<DesktopApp> {
  const app = await launchApp({ env, dir });
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
  await app.driver.executeScript(await ndiHarnessScript());
  expect(await app.driver.executeScript(newSmallProject)).toEqual(['OUTPUT 1', 64, 36, [[2, 'S/L', expect.any(Number), expect.any(Number)]]]);
  return app;
}

/** The NDI panel's rows: caption, ticked, disabled. */
function ndiRows(app: DesktopApp): Promise<[string, boolean, boolean][]> {
  return app.driver.executeScript(`
    return [...document.querySelectorAll('#ndiList label.check')]
      .map((row) => [row.textContent, row.querySelector('input').checked, row.querySelector('input').disabled]);
  `);
}

describe('live NDI from the editor with the fake runtime', () => {
  let app: DesktopApp;
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-ndi-'));
  beforeAll(async () => {
    if (!existsSync(join(fakeNdiFolder, 'libndi.so.6'))) throw new Error(`fake NDI runtime missing in ${fakeNdiFolder}`);
    app = await startEditor({ NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: join(dir, 'ndi-trail') }, dir);
  });
  afterAll(async () => {
    await app?.quit();
    removeBestEffort(dir);
  });

  it('streams a ticked surface whose frames equal the drawing of its card at their times', async () => {
    await waitFor(async () => (await ndiRows(app)).length === 2 && !(await ndiRows(app))[1]![2], 'enabled boxes');
    expect(await app.driver.executeScript('return [document.getElementById("ndiPanel").hidden, document.getElementById("ndiStatus").textContent];'))
      .toEqual([false, 'NDI runtime found \u2014 tick a source below to stream it.']);
    const ticked = Date.now();
    await app.driver.findElement(By.css('#ndiList label.check:nth-child(2) input')).click();
    const screen = await app.driver.executeScript<{ w: number; h: number }>('return window.__barsmith.state.project.outputs[0].screens[0];');
    await waitFor(() => sends(app).length >= 20, 'frames');
    expect(await app.driver.executeScript('return document.getElementById("ndiStatus").textContent;'))
      .toMatch(streamingText(1));
    expect(trail(app).filter((line) => !line.startsWith('send '))).toEqual(['good', 'create 1 BARSMITH - OUTPUT 1 S/L']);
    mkdirSync(join(repoRoot, 'test-results', 'desktop'), { recursive: true });
    writeFileSync(join(repoRoot, 'test-results', 'desktop', 'ndi-panel.png'), Buffer.from(await app.driver.takeScreenshot(), 'base64'));

    const arrived = sends(app);
    // Every frame the clock can have reached by now, and a second more.
    const drawn = await app.driver.executeScript<string[]>(surfaceDigests, Math.ceil((Date.now() - ticked) / 40) + 25);
    for (const line of arrived) {
      const [, instance, size, rate, stride] = line.split(' ');
      expect([instance, size, rate, stride]).toEqual(['1', `${screen.w}x${screen.h}`, '25/1', String(screen.w * 4)]);
    }
    const digests = arrived.map((line) => line.split(' ')[5]!);
    expect(new Set(digests).size, 'the card moves from frame to frame').toBeGreaterThan(10);
    expectFrameSequence(digests, drawn);
  });

  it('restarts the sources of a renamed output under the new names, and every sender at a new frame rate', async () => {
    // The output's own box too, so that the frame-rate change has two senders to restart.
    await app.driver.findElement(By.css('#ndiList label.check:nth-child(1) input')).click();
    await waitFor(() => trail(app).includes('create 2 BARSMITH - OUTPUT 1'), 'the output sender');
    await app.driver.executeScript(`
      const name = document.querySelector('#outputList input.row-name');
      name.value = 'LED';
      name.dispatchEvent(new Event('input', { bubbles: true }));
    `);
    await waitFor(() => trail(app).includes('create 4 BARSMITH - LED S/L'), 'the renamed sources');
    expect(trail(app).filter((line) => !line.startsWith('send '))).toEqual([
      'good', 'create 1 BARSMITH - OUTPUT 1 S/L', 'create 2 BARSMITH - OUTPUT 1',
      'destroy 2', 'create 3 BARSMITH - LED', 'destroy 1', 'create 4 BARSMITH - LED S/L',
    ]);
    expect(await ndiRows(app)).toEqual([[' LED (full output)', true, false], [' S/L', true, false]]);

    await app.driver.findElement(By.css('details[data-panel=timing] summary')).click();
    await app.driver.findElement(By.css('#fps option[value="50"]')).click();
    await waitFor(() => sends(app).some((line) => line.startsWith('send 6 ')), 'frames at 50 fps');
    const afterChange = trail(app).slice(trail(app).indexOf('destroy 3'));
    expect(afterChange.filter((line) => !line.startsWith('send '))).toEqual(['destroy 3', 'create 5 BARSMITH - LED', 'destroy 4', 'create 6 BARSMITH - LED S/L']);
    expect(afterChange.filter((line) => / [56] /.test(line) && line.startsWith('send ')).every((line) => line.split(' ')[3] === '50/1')).toBe(true);

    // Back to the projects splash: every sender stops, and no frame follows.
    await app.driver.findElement(By.id('tabSplash')).click();
    await waitFor(() => trail(app).includes('destroy 6'), 'the senders to stop');
    const stopped = trail(app);
    expect(stopped.slice(-2).sort()).toEqual(['destroy 5', 'destroy 6']);
    await sleep(300);
    expect(trail(app)).toEqual(stopped);
  });

  it('counts skipped frames for one streaming run: none at the splash, none carried into the next run', async () => {
    await app.driver.findElement(By.xpath('//*[@id="splashList"]//button[contains(., "Open")]')).click();
    await waitFor(() => trail(app).includes('create 8 BARSMITH - LED S/L'), 'the sources of the project opened again');
    await waitFor(() => sends(app).some((line) => line.startsWith('send 8 ')), 'frames');
    const before = skippedShown(await statusText(app));
    // The page held up for 1.5 s: the frames that came due meanwhile are lost, bar a window's worth.
    await app.run('const end = performance.now() + 1500; while (performance.now() < end);');
    await waitFor(async () => skippedShown(await statusText(app)) >= before + 20, 'the skipped frames in the status');
    const skipped = skippedShown(await statusText(app));

    await app.driver.findElement(By.id('tabSplash')).click();
    await waitFor(() => trail(app).includes('destroy 8'), 'the senders to stop');
    expect(await statusText(app)).toBe('NDI runtime found \u2014 tick a source below to stream it.');

    await app.driver.findElement(By.xpath('//*[@id="splashList"]//button[contains(., "Open")]')).click();
    await waitFor(() => trail(app).includes('create 10 BARSMITH - LED S/L'), 'the sources of the project opened again');
    const resumed = sends(app).length;
    await waitFor(() => sends(app).length >= resumed + 20, 'frames of the new run');
    expect(await statusText(app)).toMatch(streamingText(2));
    expect(skippedShown(await statusText(app)), 'frames skipped in the run before').toBeLessThan(skipped);
  });
});

// The frame worker draws with the page's routines but its own canvas, fonts
// and pictures (bitmaps made from the page's images): a card with text of
// every kind and a picture, streamed by the client as the app builds it,
// must arrive pixel for pixel as the page draws it at the frames' times.
const startWorkerCard = `
  const h = window.__ndiHarness;
  const picture = document.createElement('canvas');
  picture.width = 24;
  picture.height = 16;
  const p = picture.getContext('2d');
  const gradient = p.createLinearGradient(0, 0, 24, 16);
  gradient.addColorStop(0, '#ff2060');
  gradient.addColorStop(1, 'rgba(20, 200, 255, 0.5)');
  p.fillStyle = gradient;
  p.fillRect(0, 0, 24, 16);
  const img = new Image();
  img.src = picture.toDataURL('image/png');
  await img.decode();
  // The bouncing box keeps every frame different: at this size the card's
  // other moving parts come to rest within the first second.
  const card = {
    title: 'Ag Wall 12 — Ü', showInfo: true, showCounter: true, animation: 'bounce',
    overlays: [
      { id: 1, type: 'text', x: 0.3, y: 0.7, text: 'Stage Left ⧉', size: 9, rot: 12, color: '#ffcc00' },
      { id: 2, type: 'image', x: 0.7, y: 0.4, scale: 1.5, rot: -20, opacity: 0.8, dataURL: img.src },
    ],
  };
  const state = h.normalizeState({ fps: 25, duration: 10, project: { outputs: [
    { id: 1, name: 'W', width: 160, height: 90, screens: [{ id: 2, label: 'S', x: 0, y: 0, w: 160, h: 90, color: '#00e08a', ndi: true, card }] },
  ] } });
  state.project.outputs[0].screens[0].card.overlays[1].img = img;
  const client = h.createNdiClient(h.browserPlatform);
  window.__workerClient = { client, open: true, state };
  client.init({ state, isActive: () => window.__workerClient.open, save: () => client.sync(), elements: {} });
  for (let i = 0; i < 100 && client.snapshot().runtimeFound === undefined; i++) await new Promise((r) => setTimeout(r, 50));
  return client.snapshot().frameWorker;
`;

// Digests of the page's own drawing of that card at each of the first
// `frames` frame times.
const workerCardDigests = `
  const [frames] = arguments;
  const h = window.__ndiHarness;
  const { state } = window.__workerClient;
  const screen = state.project.outputs[0].screens[0];
  const fnv = (bytes) => {
    let hash = 14695981039346656037n;
    for (const byte of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 1099511628211n);
    return hash.toString(16).padStart(16, '0');
  };
  const canvas = document.createElement('canvas');
  canvas.width = screen.w;
  canvas.height = screen.h;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  return Array.from({ length: frames }, (_, k) => {
    h.renderCard(context, h.deriveSurfaceCard(state, screen), k / 25, {});
    return fnv(context.getImageData(0, 0, screen.w, screen.h).data);
  });
`;

describe('frames drawn by the frame worker', () => {
  // With the web extension the pixels go through its shared frame region;
  // without it, as requests to the app scheme.
  it.each([
    ['through the shared frame region', 'on'],
    ['as requests when the web extension is off', 'off'],
  ])('equal the page drawing of a card with text and a picture at their times, %s', async (_path, extension) => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-ndi-'));
    const app = await launchApp({
      env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: join(dir, 'ndi-trail'), BARSMITH_WEB_EXTENSION: extension },
      dir,
    });
    try {
      await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
      await app.driver.executeScript(await ndiHarnessScript());
      const started = Date.now();
      expect(await app.run<boolean>(startWorkerCard)).toBe(true);
      const digests = () => sends(app).filter((line) => line.split(' ')[1] === '1').map((line) => line.split(' ')[5]!);
      await waitFor(() => digests().length >= 20, 'frames');
      expect(sends(app)[0]!.split(' ').slice(1, 5)).toEqual(['1', '160x90', '25/1', '640']);
      const arrived = digests();
      const drawn = await app.run<string[]>(workerCardDigests, Math.ceil((Date.now() - started) / 40) + 25);
      expect(new Set(arrived).size, `the card moves from frame to frame: ${arrived.join(' ')}`).toBeGreaterThan(10);
      expectFrameSequence(arrived, drawn);
      const shared = await app.run<number>('return window.__workerClient.client.snapshot().sharedFrames;');
      if (extension === 'on') expect(shared).toBeGreaterThanOrEqual(arrived.length);
      else expect(shared).toBe(0);
      await app.run('window.__workerClient.open = false; window.__workerClient.client.sync();');
    } finally {
      await app.quit();
      removeBestEffort(dir);
    }
  });
});

describe('a runtime that takes its time over each send', () => {
  // 8 ms: a real runtime compressing a small frame; 150 ms: one that stalls,
  // far slower than the 40 ms between frames at 25 fps.
  it.each([8, 150])('at %i ms a send: frames equal the card at their times, and the window never waits for a send', async (sendMs) => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-ndi-'));
    const app = await startEditor({ NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: join(dir, 'ndi-trail'), BARSMITH_FAKE_NDI_SEND_MS: String(sendMs) }, dir);
    let quit = false;
    try {
      await waitFor(async () => (await ndiRows(app)).length === 2 && !(await ndiRows(app))[1]![2], 'enabled boxes');
      const ticked = Date.now();
      await app.driver.findElement(By.css('#ndiList label.check:nth-child(2) input')).click();
      await waitFor(() => sends(app).length >= 5, 'frames');
      // Round trips through the window while the runtime is busy sending.
      const trips: number[] = [];
      for (let each = 0; each < 30; each++) {
        const started = performance.now();
        await app.run('return 1;');
        trips.push(performance.now() - started);
        await sleep(20);
      }
      await waitFor(() => sends(app).length >= 15, 'more frames');
      const drawn = await app.driver.executeScript<string[]>(surfaceDigests, Math.ceil((Date.now() - ticked) / 40) + 25);
      const digests = sends(app).map((line) => line.split(' ')[5]!);
      expectFrameSequence(digests, drawn);
      const median = [...trips].sort((a, b) => a - b)[Math.floor(trips.length / 2)]!;
      // Sends on the window's thread would hold up nearly every round trip for a whole send.
      if (sendMs === 150) expect(median, `round trips ${trips.map(Math.round).join(' ')} ms`).toBeLessThan(sendMs);
      const status = await statusText(app);
      expect(status).toMatch(streamingText(1));
      // Four frames come for every one a 150 ms send takes: the sender skips the older ones, and the status says so.
      if (sendMs === 150) expect(skippedShown(status)).toBeGreaterThan(0);
      // Closed while a send is under way, the program ends its sender before
      // it ends itself: a sender left sending would run into the runtime's
      // objects as the process tears them down.
      await app.quit();
      quit = true;
      await waitFor(() => /^destroy \d+$/.test(trail(app).at(-1) ?? ''), 'the sender destroyed as the program ends');
    } finally {
      if (!quit) await app.quit();
      removeBestEffort(dir);
    }
  });
});

describe('a broadcast rate', () => {
  // 59.94 is 60000/1001: the sender says so, and each frame carries the
  // timecode of its own frame of the loop, so that every pass of the loop
  // carries the same timecodes. (How many arrive a second is the NDI bench's
  // business: a test on a busy machine cannot promise a rate.)
  it('streams 59.94 with N/D in every frame and each frame stamped with the timecode of its frame', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-ndi-'));
    const app = await startEditor({ NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: join(dir, 'ndi-trail') }, dir);
    try {
      await app.run(`
        const fps = document.getElementById('fps');
        fps.value = '59.94';
        fps.dispatchEvent(new Event('input', { bubbles: true }));
        document.getElementById('duration').value = '2';
        document.getElementById('duration').dispatchEvent(new Event('change', { bubbles: true }));
      `);
      await waitFor(async () => (await ndiRows(app)).length === 2 && !(await ndiRows(app))[1]![2], 'enabled boxes');
      await app.driver.findElement(By.css('#ndiList label.check:nth-child(2) input')).click();
      // More than one pass of the 2 s loop (120 frames at 59.94).
      await waitFor(() => sends(app).length >= 150, 'frames');
      const lines = sends(app);
      expect(new Set(lines.map((line) => line.split(' ')[3]))).toEqual(new Set(['60000/1001']));
      const stamps = lines.map((line) => Number(/ tc=(-?\d+)$/.exec(line)?.[1]));
      // Frame k is at k × 1001/60000 s, in 100 ns units to the nearest.
      const frames = stamps.map((ticks) => Math.round((ticks * 60000) / (1001 * 1e7)));
      expect(stamps.every((ticks, i) => ticks === Math.round((frames[i]! * 1001 * 1e7) / 60000))).toBe(true);
      expect(Math.min(...frames)).toBeGreaterThanOrEqual(0);
      expect(Math.max(...frames)).toBeLessThan(120);
      // Each frame is further on in the loop than the one before (a frame the host skipped leaves a gap).
      const steps = frames.slice(1).map((frame, i) => (frame - frames[i]! + 120) % 120);
      expect(steps.filter((step) => step === 0), `loop steps ${steps.join(' ')}`).toEqual([]);
      expect(frames.slice(1).some((frame, i) => frame < frames[i]!)).toBe(true);
    } finally {
      await app.quit();
      removeBestEffort(dir);
    }
  });
});

describe('the NDI panel without the runtime', () => {
  it('disables every box and starts nothing', async () => {
    // A runtime folder that holds nothing: the trail would show any sender the fake one made.
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-ndi-'));
    const app = await startEditor({ NDILIB_REDIST_FOLDER: join(dir, 'no-runtime'), BARSMITH_FAKE_NDI_TRAIL: join(dir, 'ndi-trail') }, dir);
    try {
      await waitFor(async () => (await app.driver.executeScript('return document.getElementById("ndiStatus").textContent;')) !== '', 'the status');
      expect(await app.driver.executeScript('return [document.getElementById("ndiPanel").hidden, document.getElementById("ndiStatus").textContent];'))
        .toEqual([false, 'NDI runtime not found. Install NDI Tools from https://ndi.video/tools/ then restart.']);
      expect(await ndiRows(app)).toEqual([[' OUTPUT 1 (full output)', false, true], [' S/L', false, true]]);
      // A box ticked behind the panel's back (an imported project) still starts nothing.
      await app.driver.executeScript(`
        const b = window.__barsmith;
        b.state.project.outputs[0].ndi = true;
        b.state.project.outputs[0].screens[0].ndi = true;
        document.getElementById('addOutput').click();
      `);
      await sleep(300);
      expect(await ndiRows(app)).toEqual([
        [' OUTPUT 1 (full output)', true, true], [' S/L', true, true], [' OUTPUT 2 (full output)', false, true],
      ]);
      expect(trail(app)).toEqual([]);
    } finally {
      await app.quit();
      removeBestEffort(dir);
    }
  });
});

// The web extension's own entry, as `frontend/host` calls it: each frame's
// answer as the reply, {rejected} or "not taken" (every slot busy).
const sharedFrames = `
  const [frames] = arguments;
  const pattern = (length, offset) => {
    const bytes = new Uint8Array(length + 2 * offset).fill(0xee).subarray(offset, offset + length);
    for (let i = 0; i < length; i++) bytes[i] = (i * 7 + 3) & 255;
    return bytes;
  };
  const answers = frames.map(([id, length, offset]) => new Promise((resolve) => {
    const headers = encodeURIComponent(JSON.stringify({ id }));
    const taken = window.barsmith.sendFrame('ndi_frame', headers, pattern(length, offset), (ok, text) => resolve(ok ? JSON.parse(text) : { rejected: text }));
    if (!taken) resolve('not taken');
  }));
  return Promise.all(answers);
`;

function fnv(length: number): string {
  let hash = 14695981039346656037n;
  for (let i = 0; i < length; i++) hash = BigInt.asUintN(64, (hash ^ BigInt((i * 7 + 3) & 255)) * 1099511628211n);
  return hash.toString(16).padStart(16, '0');
}

describe('the shared frame region of the web extension', () => {
  it('brings the exact bytes of a view to the same checks, grows for a larger frame and takes no more than its slots', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-ndi-'));
    const app = await launchApp({ env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: join(dir, 'ndi-trail') }, dir });
    try {
      const start = (id: string, width: number, height: number) => app.run(
        'return window.__barsmithHost.invoke("ndi_start", { id: arguments[0], name: arguments[0], width: arguments[1], height: arguments[2], fpsN: 25, fpsD: 1 });',
        id, width, height);
      expect(await app.run('return window.__barsmithHost.invoke("ndi_status", {});')).toBe('ok');
      await start('small', 16, 8);
      const small = 16 * 8 * 4;
      expect(await app.run(sharedFrames, [['small', small, 8], ['small', small - 1, 0], ['other', small, 0]]))
        .toEqual([null, { rejected: 'short frame' }, { rejected: 'unknown NDI sender' }]);
      // A frame larger than the slots: a new region, then the small one again.
      await start('large', 1920, 1080);
      const large = 1920 * 1080 * 4;
      expect(await app.run(sharedFrames, [['large', large, 0], ['small', small, 0]])).toEqual([null, null]);
      // Nine at once (to senders of their own, since a sender keeps only the
      // newest of the frames waiting for it): eight slots wait for their
      // answers, the ninth is left to the caller.
      for (let each = 0; each < 8; each++) await start(`small-${each}`, 16, 8);
      const nine = await app.run<unknown[]>(sharedFrames, Array.from({ length: 9 }, (_, each) => [`small-${each % 8}`, small, 4]));
      expect(nine).toEqual([...Array.from({ length: 8 }, () => null), 'not taken']);
      expect(await app.run(sharedFrames, [['small', small, 0]])).toEqual([null]);
      // Each sender sends from its own thread: the order across senders is theirs.
      const digests = sends(app).map((line) => line.split(' ').slice(2).join(' '));
      expect(digests.sort()).toEqual([
        `16x8 25/1 64 ${fnv(small)}`,
        `1920x1080 25/1 7680 ${fnv(large)}`,
        ...Array.from({ length: 10 }, () => `16x8 25/1 64 ${fnv(small)}`),
      ].sort());
    } finally {
      await app.quit();
      removeBestEffort(dir);
    }
  });
});
