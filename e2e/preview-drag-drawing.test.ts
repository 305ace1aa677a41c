import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Harness } from '../frontend/editor/preview/testing/harness';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// While paused, a drag draws only when a move changed something. The preview
// must still show exactly the picture a fresh, full drawing of the same
// records gives, both while the pointer is held after moving and after the
// release, with whole-pixel, fractional and rotated surfaces on the map.

declare global {
  interface Window { harness: Harness; }
}

let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
});

afterAll(async () => {
  await session.close();
});

afterEach(() => {
  expect(errorsOf(page)).toEqual([]);
});

beforeEach(async () => {
  await page.mouse.up();
  await page.evaluate(`import('/editor/preview/testing/harness.ts').then((m) => { m.mountHarness(960); })`);
  // The drawing routines, for the fresh reference drawings.
  await page.evaluate(`import('/project/index.ts').then((m) => { window.projectModule = m; })`);
  // Counts full drawings: on these maps and canvases each one fills the whole raster first.
  await page.evaluate(() => {
    const w = window as unknown as { draws: number };
    w.draws = 0;
    const c = document.getElementById('preview') as HTMLCanvasElement;
    const g = c.getContext('2d')!;
    const fill = g.fillRect.bind(g);
    g.fillRect = (x, y, fw, fh) => { if (x === 0 && y === 0 && fw === c.width && fh === c.height) w.draws += 1; fill(x, y, fw, fh); };
  });
});

async function frames(n = 2): Promise<void> {
  for (let i = 0; i < n; i += 1) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(null))));
}

async function client(x: number, y: number): Promise<{ x: number; y: number }> {
  return page.evaluate(([cx, cy]) => {
    const c = document.getElementById('preview') as HTMLCanvasElement;
    const r = c.getBoundingClientRect();
    return { x: r.left + (cx! * r.width) / c.width, y: r.top + (cy! * r.height) / c.height };
  }, [x, y]);
}

/** Bytes that differ between the preview and a fresh full drawing of the same records in the same mode. */
async function differenceFromFreshDrawing(): Promise<number> {
  return page.evaluate(() => {
    const project = (window as unknown as { projectModule: typeof import('../frontend/project') }).projectModule;
    const h = window.harness;
    const shown = document.getElementById('preview') as HTMLCanvasElement;
    const fresh = document.createElement('canvas');
    fresh.width = shown.width;
    fresh.height = shown.height;
    const g = fresh.getContext('2d')!;
    if (h.open.mode === 'project') {
      project.drawProjectCanvas(g, h.state, h.vars.playhead, { showSelection: true, selectedOutputId: h.vars.selectedOutputId, hitboxes: [] });
    } else {
      const output = h.state.project.outputs.find((o) => o.id === h.open.activeOutputId)!;
      project.drawOutputMap(g, h.state, output, h.vars.playhead, { showSelection: true, selectedSurfaceId: h.vars.selectedSurfaceId, hitboxes: [] });
    }
    const a = shown.getContext('2d')!.getImageData(0, 0, shown.width, shown.height).data;
    const b = g.getImageData(0, 0, fresh.width, fresh.height).data;
    let differing = 0;
    for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) differing += 1;
    return differing;
  });
}

async function setUpMap(): Promise<void> {
  await page.evaluate(() => {
    const h = window.harness;
    const output = h.state.project.outputs[0]!;
    const card = (over: object) => ({ ...h.defaultCard(), ...over });
    output.screens = [
      { id: 2, label: 'S2', color: '#00e08a', include: true, x: 0, y: 0, w: 600, h: 400, card: card({}) },
      { id: 3, label: 'S3', color: '#ff8800', include: true, x: 700, y: 100, w: 500, h: 300,
        card: card({ bg: 'custom', bgColor: '#203040', title: 'WALL', showSafe: true,
          overlays: [{ id: 1, type: 'text', text: 'HELLO', x: 0.4, y: 0.6, size: 0.08, color: '#ffffff', bgOn: true }] }) },
      { id: 4, label: 'S4', color: '#3399ff', include: true, x: 1300.5, y: 500.25, w: 400, h: 300, card: card({ bg: 'grey' }) },
      { id: 5, label: 'S5', color: '#ff33aa', include: true, x: 200, y: 600, w: 500, h: 280, rot: 30, card: card({}) },
    ] as never;
    h.vars.playing = false;
    h.vars.playhead = 1.3;
    h.open.mode = 'map';
    h.open.activeOutputId = output.id;
    h.lists.surfaces();
  });
  await frames();
}

async function setUpCanvas(): Promise<void> {
  await setUpMap();
  await page.evaluate(() => {
    const h = window.harness;
    const first = h.state.project.outputs[0]!;
    h.state.project.outputs.push({ ...first, id: 2, name: 'OUTPUT 2', px: 2000, py: 100,
      screens: first.screens.slice(0, 2).map((s) => ({ ...s, id: s.id + 10 })) });
    h.open.mode = 'project';
  });
  await frames();
}

const draws = () => page.evaluate(() => (window as unknown as { draws: number }).draws);

describe('drawing during a drag while paused', () => {
  type Point = [number, number];
  it.each<[string, () => Promise<void>, Point, Point]>([
    ['moving a surface onto another', setUpMap, [900, 250], [500, 200]],
    ['resizing a surface', setUpMap, [1195, 395], [1400, 520]],
    ['moving an output on the project canvas', setUpCanvas, [2300, 300], [2100, 700]],
  ])('%s: the picture equals a fresh full drawing while held and after the release', async (_name, setUp, from, to) => {
    await setUp();
    const before = await draws();
    const a = await client(...from);
    const b = await client(...to);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(b.x, b.y, { steps: 5 });
    await frames();
    const during = await differenceFromFreshDrawing();
    // Held still, nothing changes and nothing is drawn.
    const held = await draws();
    await frames(4);
    const heldDraws = (await draws()) - held;
    await page.mouse.move(b.x + 7, b.y + 3);
    await page.mouse.up();
    await frames();
    const after = await differenceFromFreshDrawing();
    expect(await page.evaluate(() => window.harness.calls.save)).toBe(1);
    expect({ during, heldDraws, after }).toEqual({ during: 0, heldDraws: 0, after: 0 });
    expect(held).toBeGreaterThan(before);
  });
});
