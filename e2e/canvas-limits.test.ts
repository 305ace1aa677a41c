import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// The built editor (dist/) in Chromium with an output wider than any canvas
// can be: the stage says so instead of drawing, the page keeps answering and
// the record keeps the typed number.

let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  session = await launchChromium();
  ({ page } = await openApp(session));
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

const stage = () => page.evaluate(() => ({
  message: (document.getElementById('stageMessage') as HTMLElement | null)?.hidden === false
    ? document.getElementById('stageMessage')!.textContent : null,
  canvasShown: !(document.getElementById('preview') as HTMLCanvasElement).hidden,
  canvas: [(document.getElementById('preview') as HTMLCanvasElement).width, (document.getElementById('preview') as HTMLCanvasElement).height],
}));

const storedWidth = () => page.evaluate(() => {
  const hub = JSON.parse(localStorage.getItem('barsmith-hub-v1')!);
  const record = JSON.parse(localStorage.getItem(`barsmith-proj-${hub.projects[0].id}`)!);
  return [record.project.outputs[0].width, window.__barsmith!.state.project.outputs[0]!.width];
});

/** Playwright's default wait is 30 s: a stalled page must fail fast instead. */
const quick = { timeout: 5000 };

describe('a canvas past the platform limits', () => {
  it('an output 2147483648 px wide: the stage names the limit, the tabs answer, the record keeps the number', async () => {
    await page.click('#newProject');
    await page.waitForSelector('#workspace:not([hidden])');
    await page.click('#tabProject');
    const width = page.locator('#outputList .row-rect label').nth(2).locator('input');
    await width.fill('2147483648');
    await width.press('Tab');

    await page.waitForSelector('#stageMessage:not([hidden])', quick);
    expect(await stage()).toEqual({
      message: 'Project too large to preview: 2147483648 × 1080 px (largest 65535 px per side)',
      canvasShown: false,
      canvas: [1920, 1080],
    });
    mkdirSync('test-results/canvas-limits', { recursive: true });
    await page.screenshot({ path: 'test-results/canvas-limits/project.png' });
    expect(await storedWidth()).toEqual([2147483648, 2147483648]);

    // The output's own map says the same of the output.
    await page.locator('#outputList button', { hasText: 'Open' }).first().click(quick);
    await page.waitForFunction(() => document.getElementById('stageMessage')?.textContent?.startsWith('Output'), null, quick);
    expect((await stage()).message).toBe('Output too large to preview: 2147483648 × 1080 px (largest 65535 px per side)');
    await page.screenshot({ path: 'test-results/canvas-limits/map.png' });

    // The card draws again at once; back on the project the message returns.
    await page.click('#tabCard', quick);
    await page.waitForSelector('#stageMessage[hidden]', { ...quick, state: 'attached' });
    expect(await stage()).toEqual({ message: null, canvasShown: true, canvas: [1920, 1080] });
    await page.click('#tabProject', quick);
    await page.waitForSelector('#stageMessage:not([hidden])', quick);
    expect((await stage()).message).toContain('2147483648 × 1080 px');
    expect(await storedWidth()).toEqual([2147483648, 2147483648]);
    expect(await width.inputValue()).toBe('2147483648');
  });
});
