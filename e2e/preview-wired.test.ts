import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// The editor's document with the preview and the lists plugged in, driven
// with real pointer and key events: the splash, a surface dragged on the map
// with one store write at release, overlays and the window keys.

declare global {
  interface Window { wiredReady: boolean; storeWrites: string[]; }
}

let session: BrowserSession;
let page: Page;
const shots = 'test-results/preview';

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  session = await launchChromium();
  page = await openPage(session, '/editor/preview/testing/wired.html', { width: 1400, height: 900 });
  await page.waitForFunction(() => window.wiredReady === true);
  await page.evaluate(() => {
    // Three projects in the hub, and every later store write counted by key.
    const hub = { projects: [1, 2, 3].map((n) => ({ id: `p${n}`, name: n === 2 ? 'PROJECT 4' : `P${n}`, updatedAt: n * 1000 })) };
    localStorage.setItem('barsmith-hub-v1', JSON.stringify(hub));
    window.storeWrites = [];
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key: string, value: string) { window.storeWrites.push(key); setItem.call(this, key, value); };
  });
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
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

describe('the wired editor', () => {
  it('the splash lists newest first; "+ New project" names PROJECT 4 with three in the hub and opens it', async () => {
    await page.evaluate(() => { (document.getElementById('tabSplash') as HTMLButtonElement | null)?.click(); });
    await page.evaluate(() => window.__barsmith!.showSplash());
    const names = await page.$$eval('#splashList .splash-name', (inputs) => inputs.map((i) => (i as HTMLInputElement).value));
    expect(names).toEqual(['P3', 'PROJECT 4', 'P1']);
    await page.screenshot({ path: `${shots}/splash.png` });
    await page.click('#newProject');
    await frames();
    const hub = await page.evaluate(() => JSON.parse(localStorage.getItem('barsmith-hub-v1')!).projects.map((p: { name: string }) => p.name));
    expect(hub).toEqual(['P1', 'PROJECT 4', 'P3', 'PROJECT 4']);
    const newest = await page.evaluate(() => JSON.parse(localStorage.getItem('barsmith-hub-v1')!).projects[3].id);
    expect(await page.evaluate(() => window.__barsmith!.currentProjectId)).toBe(newest);
  });

  it('a surface dragged on the map writes the store once, at release', async () => {
    await page.click('#tabProject');
    await frames();
    await page.click('#outputList button:has-text("▶ Open")');
    await page.click('#addScreen');
    await page.click('#addScreen');
    await frames(3);
    await page.evaluate(() => { window.storeWrites.length = 0; });
    const from = await client(1440, 540);
    const to = await client(1300, 700);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 8 });
    await frames(2);
    const during = await page.evaluate(() => window.storeWrites.filter((k) => k.startsWith('barsmith-proj-')).length);
    await page.screenshot({ path: `${shots}/map-drag.png` });
    await page.mouse.up();
    const after = await page.evaluate(() => ({
      writes: window.storeWrites.filter((k) => k.startsWith('barsmith-proj-')).length,
      x: window.__barsmith!.state.project.outputs[0]!.screens[1]!.x,
      field: (document.querySelectorAll('#screenList .row-rect input')[4] as HTMLInputElement).value,
    }));
    expect(during).toBe(0);
    expect(after.writes).toBe(1);
    expect(after.x).toBeLessThan(960);
    expect(after.field).toBe(String(after.x));
  });

  it('"+ Text" adds a selected white SAMPLE TEXT; Space and Backspace in the title type, elsewhere they act', async () => {
    await page.click('#tabCard');
    await page.click('details[data-panel="overlays"] > summary');
    await frames();
    await page.click('#addText');
    await frames(2);
    expect(await page.evaluate(() => window.__barsmith!.state.overlays)).toMatchObject([{ text: 'SAMPLE TEXT', color: '#ffffff', x: 0.5, y: 0.3, size: 0.05 }]);
    expect(await page.locator('#overlayList .list-row.selected').count()).toBe(1);
    await page.screenshot({ path: `${shots}/card-text.png` });
    await page.click('#title');
    await page.keyboard.type('A B');
    await page.keyboard.press('Backspace');
    const typed = await page.evaluate(() => [window.__barsmith!.state.title, window.__barsmith!.state.overlays.length]);
    expect(typed).toEqual(['A ', 1]);
    await page.evaluate(() => (document.activeElement as HTMLElement).blur());
    const label = () => page.textContent('#playPause');
    const before = await label();
    await page.keyboard.press('Space');
    expect(await label()).toBe(before === 'Pause' ? 'Play' : 'Pause');
    await page.keyboard.press('Backspace');
    expect(await page.evaluate(() => window.__barsmith!.state.overlays.length)).toBe(0);
  });

  it('declining the delete question keeps the project in the hub and the store', async () => {
    await page.evaluate(() => window.__barsmith!.showSplash());
    page.once('dialog', (dialog) => { void dialog.dismiss(); });
    await page.click('#splashList .splash-row >> nth=0 >> .row-delete');
    await page.waitForTimeout(200);
    const count = await page.evaluate(() => JSON.parse(localStorage.getItem('barsmith-hub-v1')!).projects.length);
    expect(count).toBe(4);
  });
});
