import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// The broadcast rates and the timecode in the built app, through real
// clicks, keys and pointer events: the FPS choice, the start timecode
// (shown drop-frame at 29.97, a step of history like every setting) and the
// Timecode element ticked in the Elements panel and dragged on the preview.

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

const stored = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem(`barsmith-proj-${window.__barsmith!.currentProjectId}`)!) as Record<string, unknown>);
const undoTitle = (page: Page) => page.getAttribute('#undoButton', 'title');
const open = (page: Page, panel: string) => page.evaluate((name) => {
  (document.querySelector(`details[data-panel="${name}"]`) as HTMLDetailsElement).open = true;
}, panel);

async function frames(page: Page, n = 2): Promise<void> {
  for (let i = 0; i < n; i += 1) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(null))));
}

describe('frame rate and timecode controls', () => {
  it('offers the broadcast rates and stores 29.97 as picked; the start timecode follows the rate\'s count and undoes', async () => {
    const page = await app();
    await open(page, 'timing');
    expect(await page.locator('#fps option').allTextContents()).toEqual(
      ['23.976', '24', '25', '29.97', '30', '48', '50', '59.94', '60', '100', '119.88', '120'],
    );
    expect(await page.inputValue('#timecodeStart')).toBe('00:00:00:00');
    expect(await page.textContent('#timecodeHint')).toBe('Non-drop (:) at 25 fps.');

    await page.selectOption('#fps', '29.97');
    expect((await stored(page)).fps).toBe(29.97);
    expect(await undoTitle(page)).toBe('Undo change FPS');
    expect(await page.inputValue('#timecodeStart')).toBe('00:00:00;00');
    expect(await page.textContent('#timecodeHint')).toBe('Drop-frame (;) at 29.97 fps.');

    // A label drop-frame leaves out becomes the first one after it when committed.
    const before = await stored(page);
    await page.fill('#timecodeStart', '01:01:00:00');
    await page.press('#timecodeStart', 'Enter');
    expect(await page.inputValue('#timecodeStart')).toBe('01:01:00;02');
    expect((await stored(page)).timecodeStart).toBe('01:01:00:02');
    expect(await undoTitle(page)).toBe('Undo change Start timecode');

    // Text that is no timecode is not applied: the field shows the start as it was.
    await page.fill('#timecodeStart', 'soon');
    await page.press('#timecodeStart', 'Tab');
    expect(await page.inputValue('#timecodeStart')).toBe('01:01:00;02');
    expect(await undoTitle(page)).toBe('Undo change Start timecode');

    await page.click('#undoButton');
    expect(await stored(page)).toEqual(before);
    expect(await page.inputValue('#timecodeStart')).toBe('00:00:00;00');
    await page.click('#redoButton');
    expect(await page.inputValue('#timecodeStart')).toBe('01:01:00;02');

    await page.selectOption('#fps', '25');
    expect(await page.inputValue('#timecodeStart')).toBe('01:01:00:02');
    expect(await page.textContent('#timecodeHint')).toBe('Non-drop (:) at 25 fps.');
    await page.click('#undoButton');
    expect(await page.inputValue('#fps')).toBe('29.97');
    expect(await page.inputValue('#timecodeStart')).toBe('01:01:00;02');
  });

  it('ticks the Timecode element in the Elements panel and drags it by its own hit box', async () => {
    const page = await app();
    await open(page, 'elements');
    const labels = await page.locator('#elementToggles label').allTextContents();
    expect(labels.map((l) => l.trim())).toContain('Timecode');
    expect(await page.isChecked('#showTimecode')).toBe(false);
    await frames(page);
    expect(await page.evaluate(() => window.__barsmith!.elementHitboxes.map((h) => h.key))).not.toContain('timecode');

    await page.click('#showTimecode');
    expect((await stored(page)).showTimecode).toBe(true);
    expect(await undoTitle(page)).toBe('Undo tick Timecode');
    await page.click('#playPause');
    await frames(page);
    const box = await page.evaluate(() => window.__barsmith!.elementHitboxes.find((h) => h.key === 'timecode')!.bbox);
    // Centred at (0.5, 0.29) of the 1920 × 1080 card.
    expect(box[0] + box[2] / 2).toBeCloseTo(960, 6);
    expect(box[1] + box[3] / 2).toBeCloseTo(313.2, 6);

    const client = (x: number, y: number) => page.evaluate(([cx, cy]) => {
      const c = document.getElementById('preview') as HTMLCanvasElement;
      const r = c.getBoundingClientRect();
      return { x: r.left + (cx! * r.width) / c.width, y: r.top + (cy! * r.height) / c.height };
    }, [x, y]);
    const from = await client(960, 313.2);
    const to = await client(480, 810);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 8 });
    await page.mouse.up();
    const anchor = (await stored(page)).layout as Record<string, { x: number; y: number }>;
    expect(anchor.timecode!.x).toBeCloseTo(0.25, 2);
    expect(anchor.timecode!.y).toBeCloseTo(0.75, 2);
    expect(await undoTitle(page)).toBe('Undo move timecode');
    await page.screenshot({ path: 'e2e/screenshots/editor-timecode.png' });
    await page.click('#undoButton');
    expect(((await stored(page)).layout as Record<string, unknown>).timecode).toBeUndefined();
  });
});
