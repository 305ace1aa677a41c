import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// The built app (dist/) with real pointer events on its preview and real
// clicks on its splash: a surface snapped edge to edge and saved once at
// release, an output opened by a double press, the splash's order, naming
// and delete question.

let session: BrowserSession;
const pages: Page[] = [];
const shots = 'test-results/preview-app';

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  session = await launchChromium();
});

afterAll(async () => {
  for (const page of pages) expect(errorsOf(page)).toEqual([]);
  await session.close();
});

async function app(): Promise<Page> {
  const { page } = await openApp(session);
  pages.push(page);
  return page;
}

const live = <T>(page: Page, body: string) => page.evaluate(`(() => { const b = window.__barsmith; ${body} })()`) as Promise<T>;

async function frames(page: Page, n = 2): Promise<void> {
  for (let i = 0; i < n; i += 1) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(null))));
}

/** Client position of a canvas pixel of the preview. */
function client(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  return page.evaluate(([cx, cy]) => {
    const c = document.getElementById('preview') as HTMLCanvasElement;
    const r = c.getBoundingClientRect();
    return { x: r.left + (cx! * r.width) / c.width, y: r.top + (cy! * r.height) / c.height };
  }, [x, y]);
}

/** Counts every later write of the open project's record. */
async function countWrites(page: Page): Promise<void> {
  await page.evaluate(() => {
    const key = `barsmith-proj-${window.__barsmith!.currentProjectId}`;
    const w = window as unknown as { projectWrites: number };
    w.projectWrites = 0;
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k: string, v: string) {
      if (k === key) w.projectWrites += 1;
      setItem.call(this, k, v);
    };
  });
}
const writes = (page: Page) => page.evaluate(() => (window as unknown as { projectWrites: number }).projectWrites);

describe('the preview of the built app', () => {
  it('snaps a dragged surface edge to edge, writes nothing while moving and saves once at release', async () => {
    const page = await app();
    await page.click('#newProject');
    await page.click('#tabProject');
    await live(page, 'b.activeOutputId = 1;');
    await page.click('#addScreen');
    await page.click('#addScreen');
    await live(page, `
      const [a, s] = b.activeOutput().screens;
      Object.assign(a, { x: 0, y: 0, w: 800, h: 600 });
      Object.assign(s, { x: 1000, y: 300, w: 600, h: 400 });
      b.updateView();
    `);
    await frames(page);
    await countWrites(page);
    // Grab the second surface and bring its left edge 10 px right of the first's right edge.
    const from = await client(page, 1300, 500);
    const to = await client(page, 1110, 560);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 10 });
    await frames(page);
    expect(await writes(page)).toBe(0);
    // The row follows the drag without a rebuild.
    const during = await page.$$eval('#screenList .list-row', (rows) => (rows[1]!.querySelectorAll('input[type=number]')[1] as HTMLInputElement).value);
    expect(during).toBe('800');
    expect(await page.evaluate(() => getComputedStyle(document.getElementById('preview')!).cursor)).toBe('move');
    await page.screenshot({ path: `${shots}/map-drag.png` });
    await page.mouse.up();
    expect(await writes(page)).toBe(1);
    const stored = await page.evaluate(() => {
      const record = JSON.parse(localStorage.getItem(`barsmith-proj-${window.__barsmith!.currentProjectId}`)!);
      return record.project.outputs[0].screens.map(({ x, y, w, h }: Record<string, number>) => [x, y, w, h]);
    });
    // The left edge meets 800; the top (360) is within reach of no guide, the
    // centre (560) of none either: y follows the pointer to the canvas pixel.
    expect(stored[0]).toEqual([0, 0, 800, 600]);
    expect(stored[1]![0]).toBe(800);
    expect(Math.abs(stored[1]![1] - 360)).toBeLessThanOrEqual(2);
    expect(stored[1]!.slice(2)).toEqual([600, 400]);
    // Moving on without a button pressed changes nothing and writes nothing.
    await page.mouse.move(from.x, from.y, { steps: 3 });
    expect(await writes(page)).toBe(1);
  });

  it('two presses on an output within 400 ms open its map without moving it', async () => {
    const page = await app();
    await page.click('#newProject');
    await page.click('#tabProject');
    await frames(page);
    // The page times a double press by the events' own stamps: note them, so a
    // machine too busy to deliver two presses within 400 ms tries again.
    await page.evaluate(() => {
      const w = window as unknown as { presses: number[] };
      w.presses = [];
      window.addEventListener('pointerdown', (e) => w.presses.push(e.timeStamp), true);
    });
    const at = await client(page, 600, 400);
    let interval = Infinity;
    for (let attempt = 0; attempt < 5 && interval >= 350; attempt += 1) {
      await live(page, 'b.activeOutputId = null; document.getElementById("tabProject").click(); Object.assign(b.state.project.outputs[0], { px: 0, py: 0 });');
      await frames(page);
      await page.evaluate(() => { (window as unknown as { presses: number[] }).presses.length = 0; });
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await page.mouse.up();
      await page.mouse.down();
      await page.mouse.move(at.x + 80, at.y + 80, { steps: 4 });
      await page.mouse.up();
      const presses = await page.evaluate(() => (window as unknown as { presses: number[] }).presses);
      interval = presses[1]! - presses[0]!;
    }
    expect(interval).toBeLessThan(350);
    expect(await live(page, 'return [b.activeOutputId, b.state.project.outputs[0].px ?? 0, b.state.project.outputs[0].py ?? 0];'))
      .toEqual([1, 0, 0]);
    expect(await page.isVisible('#addScreen')).toBe(true);
  });
});

describe('the splash of the built app', () => {
  async function seeded(): Promise<Page> {
    const page = await app();
    await page.evaluate(() => {
      const projects = [['p1', 'FIRST', 1000], ['p2', 'PROJECT 4', 3000], ['p3', 'MIDDLE', 2000]]
        .map(([id, name, updatedAt]) => ({ id, name, updatedAt }));
      localStorage.setItem('barsmith-hub-v1', JSON.stringify({ projects }));
      for (const p of projects) localStorage.setItem(`barsmith-proj-${p.id}`, JSON.stringify({ title: p.name }));
    });
    await page.reload({ waitUntil: 'load' });
    return page;
  }
  const names = (page: Page) => page.$$eval('#splashList .splash-name', (inputs) => inputs.map((i) => (i as HTMLInputElement).value));

  it('lists newest first, renames without reordering, and "+ New project" names PROJECT 4 after three', async () => {
    const page = await seeded();
    expect(await names(page)).toEqual(['PROJECT 4', 'MIDDLE', 'FIRST']);
    await page.fill('#splashList .splash-row >> nth=2 >> .splash-name', 'RENAMED');
    expect(await names(page)).toEqual(['PROJECT 4', 'MIDDLE', 'RENAMED']);
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('barsmith-hub-v1')!).projects[0].name)).toBe('RENAMED');
    expect(await page.textContent('#splashStatus')).toBe('');
    await page.screenshot({ path: `${shots}/splash.png` });
    await page.click('#newProject');
    await page.waitForSelector('#workspace:not([hidden])');
    const hub = await page.evaluate(() => JSON.parse(localStorage.getItem('barsmith-hub-v1')!).projects);
    expect(hub.map((p: { name: string }) => p.name)).toEqual(['RENAMED', 'PROJECT 4', 'MIDDLE', 'PROJECT 4']);
    expect(await live(page, 'return b.currentProjectId;')).toBe(hub[3].id);
    await page.click('#tabSplash');
    expect((await names(page))[0]).toBe('PROJECT 4');
    expect(await page.$$eval('#splashList .splash-row', (rows) => rows[0]!.getAttribute('data-project'))).toBe(hub[3].id);
  });

  it.each([
    ['declining keeps the project in the hub and the store', false, ['PROJECT 4', 'MIDDLE', 'FIRST'], true],
    ['agreeing removes it from both', true, ['MIDDLE', 'FIRST'], false],
  ])('delete question: %s', async (_label, agree, expected, kept) => {
    const page = await seeded();
    const questions: string[] = [];
    page.once('dialog', (dialog) => {
      questions.push(dialog.message());
      void (agree ? dialog.accept() : dialog.dismiss());
    });
    await page.click('#splashList .splash-row >> nth=0 >> .row-delete');
    await frames(page);
    expect(questions).toEqual(['Delete project "PROJECT 4"? This cannot be undone.']);
    expect(await names(page)).toEqual(expected);
    expect(await page.evaluate(() => [
      JSON.parse(localStorage.getItem('barsmith-hub-v1')!).projects.some((p: { id: string }) => p.id === 'p2'),
      localStorage.getItem('barsmith-proj-p2') !== null,
    ])).toEqual([kept, kept]);
  });
});
