import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// Undo and redo in the built app, through real keys, clicks and pointer
// events: a surface dragged on the map, a typed title, "+ Surface" and an
// overlay deleted with the Delete key, each taken back to the very record
// that was stored before it and put forward again.

let session: BrowserSession;
const pages: Page[] = [];

beforeAll(async () => { session = await launchChromium(); });
afterAll(async () => {
  for (const page of pages) expect(errorsOf(page)).toEqual([]);
  await session.close();
});

async function app(): Promise<Page> {
  const { page } = await openApp(session);
  pages.push(page);
  await page.click('#newProject');
  return page;
}

/** The open project's record as stored. */
const stored = (page: Page) => page.evaluate(() => localStorage.getItem(`barsmith-proj-${window.__barsmith!.currentProjectId}`));

const buttons = (page: Page) => page.evaluate(() => ['undoButton', 'redoButton'].map((id) => {
  const b = document.getElementById(id) as HTMLButtonElement;
  return [b.disabled, b.title];
}));

async function frames(page: Page, n = 2): Promise<void> {
  for (let i = 0; i < n; i += 1) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(null))));
}

function client(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  return page.evaluate(([cx, cy]) => {
    const c = document.getElementById('preview') as HTMLCanvasElement;
    const r = c.getBoundingClientRect();
    return { x: r.left + (cx! * r.width) / c.width, y: r.top + (cy! * r.height) / c.height };
  }, [x, y]);
}

describe('undo and redo', () => {
  it('take back a surface dragged on the map with Ctrl+Z and put it back with Ctrl+Shift+Z and Ctrl+Y', async () => {
    const page = await app();
    await page.click('#tabProject');
    await page.evaluate(() => { window.__barsmith!.activeOutputId = 1; });
    await page.click('#addScreen');
    await frames(page);
    const before = await stored(page);
    expect(await buttons(page)).toEqual([[false, 'Undo add surface'], [true, 'Redo']]);

    const from = await client(page, 480, 540);
    const to = await client(page, 780, 700);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 8 });
    await page.mouse.up();
    const moved = await stored(page);
    const position = () => page.evaluate(() => { const s = window.__barsmith!.activeOutput()!.screens[0]!; return [s.x, s.y]; });
    expect(await position()).not.toEqual([0, 0]);
    expect(await buttons(page)).toEqual([[false, 'Undo move S/L'], [true, 'Redo']]);

    await page.keyboard.press('Control+z');
    expect(await stored(page)).toBe(before);
    expect(await position()).toEqual([0, 0]);
    expect(await buttons(page)).toEqual([[false, 'Undo add surface'], [false, 'Redo move S/L']]);
    // The surface list shows the restored position and the surface stays selected.
    expect(await page.inputValue('#screenList .row-rect input >> nth=0')).toBe('0');
    expect(await page.evaluate(() => document.querySelector('#screenList .list-row.selected') !== null)).toBe(true);

    await page.keyboard.press('Control+Shift+z');
    expect(await stored(page)).toBe(moved);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+y');
    expect(await stored(page)).toBe(moved);
    expect(await buttons(page)).toEqual([[false, 'Undo move S/L'], [true, 'Redo']]);
  });

  it('takes back a typed title as one step once the field has given up the focus, and "+ Surface" with the button', async () => {
    const page = await app();
    const empty = await stored(page);
    await page.evaluate(() => { (document.querySelector('details[data-panel="overlays"]') as HTMLDetailsElement).open = true; });
    await page.click('#title');
    await page.keyboard.type('STAGE');
    expect(await buttons(page)).toEqual([[false, 'Undo change Title'], [true, 'Redo']]);
    // Inside the field Ctrl+Z is the field's own editing key: the history's step stays.
    await page.keyboard.press('Control+z');
    expect(await buttons(page)).toEqual([[false, 'Undo change Title'], [true, 'Redo']]);
    await page.keyboard.type('LEFT');
    const inField = await page.evaluate(() => window.__barsmith!.state.title);
    expect(inField).toMatch(/LEFT$/);
    await page.click('#tabCard');
    await page.keyboard.press('Control+z');
    expect(await page.evaluate(() => window.__barsmith!.state.title)).toBe('');
    expect(await page.inputValue('#title')).toBe('');
    expect(await stored(page)).toBe(empty);
    await page.keyboard.press('Control+Shift+z');
    expect(await page.inputValue('#title')).toBe(inField);

    await page.click('#tabProject');
    await page.evaluate(() => { window.__barsmith!.activeOutputId = 1; });
    const withoutSurface = await stored(page);
    await page.click('#addScreen');
    expect(await page.locator('#screenList .list-row').count()).toBe(1);
    await page.click('#undoButton');
    expect(await page.locator('#screenList .list-row').count()).toBe(0);
    expect(await stored(page)).toBe(withoutSurface);
    await page.click('#redoButton');
    expect(await page.locator('#screenList .list-row').count()).toBe(1);
  });

  it('brings back an overlay deleted with the Delete key, selected', async () => {
    const page = await app();
    await page.evaluate(() => { (document.querySelector('details[data-panel="overlays"]') as HTMLDetailsElement).open = true; });
    await page.click('#addText');
    const withText = await stored(page);
    const id = await page.evaluate(() => window.__barsmith!.state.overlays[0]!.id);
    await page.keyboard.press('Delete');
    expect(await page.evaluate(() => window.__barsmith!.state.overlays.length)).toBe(0);
    expect((await buttons(page))[0]).toEqual([false, 'Undo delete "SAMPLE TEXT"']);
    await page.keyboard.press('Control+z');
    expect(await stored(page)).toBe(withText);
    expect(await page.evaluate(() => window.__barsmith!.state.overlays.map((o) => o.id))).toEqual([id]);
    expect(await page.locator('#overlayList .list-row.selected').count()).toBe(1);
    await page.keyboard.press('Control+z');
    expect(await page.evaluate(() => window.__barsmith!.state.overlays.length)).toBe(0);
    expect(await buttons(page)).toEqual([[true, 'Undo'], [false, 'Redo add text']]);
  });

  it('forgets the history when the projects splash shows', async () => {
    const page = await app();
    await page.click('#tabProject');
    await page.click('#addOutput');
    expect((await buttons(page))[0]![0]).toBe(false);
    await page.click('#tabSplash');
    expect(await page.isVisible('#historyBar')).toBe(false);
    await page.click('#splashList button:has-text("▶ Open")');
    expect(await buttons(page)).toEqual([[true, 'Undo'], [true, 'Redo']]);
  });
});
