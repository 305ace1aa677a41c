// The splash and the preview inside the real program: the delete question
// answered in the native dialog, and a surface dragged with the X pointer on
// the preview, kept across a restart.

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appWindow, launchApp, repoRoot, type DesktopApp } from './desktopApp';
import { dialogOpen, waitForDialog, xdotool } from './dialogs';

const realBinary = join(repoRoot, 'build', 'barsmith');

const ready = (app: DesktopApp) =>
  app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);

const script = <T>(app: DesktopApp, body: string, ...args: unknown[]) => app.driver.executeScript<T>(body, ...args);

const frames = (app: DesktopApp) => app.run('await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));');

async function screenshot(app: DesktopApp, name: string): Promise<void> {
  await frames(app);
  const dir = join(repoRoot, 'test-results', 'desktop');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, `${name}.png`), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
}

/** Screen position of a canvas pixel of the preview: the page fills the window's inside. */
async function screenPoint(app: DesktopApp, x: number, y: number): Promise<[number, number]> {
  const window = appWindow();
  if (!window) throw new Error('no app window');
  const geometry = xdotool('getwindowgeometry', '--shell', window.id);
  const left = Number(/X=(-?\d+)/.exec(geometry)?.[1]);
  const top = Number(/Y=(-?\d+)/.exec(geometry)?.[1]);
  const [cx, cy] = await script<[number, number]>(app, `
    const c = document.getElementById('preview');
    const r = c.getBoundingClientRect();
    return [r.left + arguments[0] * r.width / c.width, r.top + arguments[1] * r.height / c.height];
  `, x, y);
  return [Math.round(left + cx), Math.round(top + cy)];
}

describe('splash delete question in the native dialog', () => {
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp({ binary: realBinary });
    await ready(app);
    // Two projects, back on the splash.
    await script(app, `
      document.getElementById('newProject').click();
      window.__barsmith.showSplash();
      document.getElementById('newProject').click();
      window.__barsmith.showSplash();
    `);
    await screenshot(app, 'preview-splash-two');
  });
  afterAll(async () => app?.quit());

  it.each([
    ['declined with Escape', 'Escape', ['PROJECT 2', 'PROJECT 1']],
    ['accepted with Return', 'Return', ['PROJECT 1']],
  ])('%s', async (_label, key, names) => {
    const rowNames = 'return [...document.querySelectorAll("#splashList .splash-name")].map((f) => f.value);';
    expect(await script(app, rowNames)).toEqual(['PROJECT 2', 'PROJECT 1']);
    // The page waits inside the question: leave the driver alone until it is answered.
    await script(app, 'setTimeout(() => document.querySelector("#splashList .splash-row .row-delete").click(), 0);');
    const dialog = await waitForDialog();
    xdotool('windowfocus', '--sync', dialog);
    xdotool('key', '--clearmodifiers', key);
    await app.driver.wait(async () => !dialogOpen(), 10_000);
    await frames(app);
    expect(await script(app, rowNames)).toEqual(names);
    const stored = await script<string[]>(app, `
      const hub = JSON.parse(localStorage.getItem('barsmith-hub-v1'));
      return hub.projects.filter((p) => localStorage.getItem('barsmith-proj-' + p.id) !== null).map((p) => p.name).sort();
    `);
    expect(stored).toEqual([...names].sort());
  });
});

describe('a surface dragged with the pointer on the real preview', () => {
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-preview-'));
  afterAll(() => {
    try {
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.warn(`could not remove ${dir}: ${String(error)}`);
    }
  });

  it('snaps to the other surface, saves once at release and is still there after a restart', async () => {
    const first = await launchApp({ dir, binary: realBinary });
    let id: string;
    try {
      await ready(first);
      await script(first, 'document.getElementById("newProject").click();');
      id = await script<string>(first, 'return window.__barsmith.currentProjectId;');
      // Two surfaces side by side on the 1920 × 1080 output, opened as a map.
      await script(first, `
        const b = window.__barsmith;
        document.getElementById('tabProject').click();
        b.activeOutputId = 1;
        document.getElementById('addScreen').click();
        document.getElementById('addScreen').click();
        const [a, s] = b.activeOutput().screens;
        Object.assign(a, { x: 0, y: 0, w: 800, h: 600 });
        Object.assign(s, { x: 1000, y: 300, w: 600, h: 400 });
        b.updateView();
      `);
      await screenshot(first, 'preview-map-before');
      // Count store writes of the project while dragging.
      await script(first, `
        window.__writes = 0;
        const key = 'barsmith-proj-' + window.__barsmith.currentProjectId;
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (k, v) { if (k === key) window.__writes += 1; return setItem.call(this, k, v); };
      `);
      // Press inside the second surface (its move box) and drag it left until its
      // left edge is 10 px right of the first surface's right edge (800): it snaps.
      const [fromX, fromY] = await screenPoint(first, 1300, 500);
      const [toX, toY] = await screenPoint(first, 1300 - 190, 500 + 40);
      xdotool('mousemove', '--sync', String(fromX), String(fromY));
      xdotool('mousedown', '1');
      for (let step = 1; step <= 8; step += 1) {
        const x = Math.round(fromX + ((toX - fromX) * step) / 8);
        const y = Math.round(fromY + ((toY - fromY) * step) / 8);
        xdotool('mousemove', '--sync', String(x), String(y));
        await frames(first);
      }
      const whileDragging = await script<{ writes: number; x: number }>(first,
        'return { writes: window.__writes, x: window.__barsmith.activeOutput().screens[1].x };');
      await screenshot(first, 'preview-map-dragging');
      xdotool('mouseup', '1');
      await frames(first);
      const after = await script<{ writes: number; screen: { x: number; y: number } }>(first,
        'return { writes: window.__writes, screen: window.__barsmith.activeOutput().screens[1] };');
      expect(whileDragging.writes).toBe(0);
      expect(after.writes).toBe(1);
      // Dragged 190 canvas px left (only whole screen pixels, so within the snap
      // distance of 800): the left edge meets the first surface's right edge.
      expect(after.screen.x).toBe(800);
      expect(Math.abs(after.screen.y - 340)).toBeLessThanOrEqual(3);
      await screenshot(first, 'preview-map-after');
    } finally {
      await first.quit();
    }
    const second = await launchApp({ dir, binary: realBinary });
    try {
      await ready(second);
      await script(second, 'window.__barsmith.openProject(arguments[0]);', id!);
      const screens = await script<{ x: number; y: number; w: number; h: number }[]>(second,
        'return window.__barsmith.state.project.outputs[0].screens.map(({ x, y, w, h }) => ({ x, y, w, h }));');
      expect(screens[0]).toEqual({ x: 0, y: 0, w: 800, h: 600 });
      expect(screens[1]).toMatchObject({ x: 800, w: 600, h: 400 });
      expect(Math.abs(screens[1].y - 340)).toBeLessThanOrEqual(3);
    } finally {
      await second.quit();
    }
  // Two starts of the program and a 1920 × 1080 map drawn every frame: slow on a busy machine.
  }, 240_000);
});

describe('a look at the editing modes while playing', () => {
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp({ binary: realBinary });
    await ready(app);
  });
  afterAll(async () => app?.quit());

  it('draws the map, a surface card with an overlay, and advances the readout', async () => {
    await script(app, `
      window.__errors = [];
      window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));
      document.getElementById('newProject').click();
      document.getElementById('tabProject').click();
      window.__barsmith.activeOutputId = 1;
      document.getElementById('addScreen').click();
      document.getElementById('addScreen').click();
    `);
    await screenshot(app, 'look-map');
    await script(app, `
      window.__barsmith.editingScreenId = window.__barsmith.activeOutput().screens[0].id;
      document.getElementById('addText').click();
    `);
    await screenshot(app, 'look-surface-card');
    const before = await script<string>(app, 'return document.getElementById("timeReadout").textContent;');
    await new Promise((r) => setTimeout(r, 1200));
    const later = await script<string>(app, 'return document.getElementById("timeReadout").textContent;');
    expect(later).not.toBe(before);
    await script(app, 'document.getElementById("playPause").click();');
    await screenshot(app, 'look-paused');
    const painted = await script<number>(app, `
      const c = document.getElementById('preview');
      const p = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let lit = 0;
      for (let i = 0; i < p.length; i += 4 * 97) if (p[i] + p[i + 1] + p[i + 2] > 60) lit += 1;
      return lit;
    `);
    expect(painted).toBeGreaterThan(100);
    expect(await script(app, 'return window.__errors;')).toEqual([]);
  }, 180_000);
});
