import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import { inject } from 'vitest';
import type { Page } from 'playwright-core';
import { appStarted, errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// The page as the desktop host loads it again after losing its display
// process (its address says why): the project that was open comes back as
// it was shown, with a notice until it is dismissed. Any other load starts
// at the splash as always.

let session: BrowserSession;
let page: Page;

const live = <T>(body: string) => page.evaluate(`(() => { const b = window.__barsmith; ${body} })()`) as Promise<T>;
const load = async (search: string) => {
  await page.goto(`${inject('distUrl')}/index.html${search}`, { waitUntil: 'load' });
  await appStarted(page);
};

beforeAll(async () => {
  session = await launchChromium();
  ({ page } = await openApp(session));
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

describe('after a lost display process', () => {
  it('reopens the project with its open output and edited surface, and says what happened until dismissed', async () => {
    await page.click('#newProject');
    await page.waitForSelector('#workspace:not([hidden])');
    const id = await live<string>(`
      document.getElementById('tabProject').click();
      b.activeOutputId = 1;
      document.getElementById('addScreen').click();
      b.editingScreenId = b.activeOutput().screens[0].id;
      return b.currentProjectId;
    `);
    const shown = await live<unknown[]>('return [b.state.mode, b.activeOutputId, b.editingScreenId, document.getElementById("bannerText").textContent];');

    await load('?recovered=out%20of%20memory');
    expect(await live('return b.currentProjectId;')).toBe(id);
    expect(await live('return [b.state.mode, b.activeOutputId, b.editingScreenId, document.getElementById("bannerText").textContent];')).toEqual(shown);
    expect(await page.isVisible('#splash')).toBe(false);
    expect(await page.textContent('#recoveryText')).toBe('The display process stopped (out of memory) and was restarted; your project is as last saved.');
    expect(new URL(page.url()).search).toBe('');
    const bar = await page.locator('#recoveryNotice').boundingBox();
    expect(bar!.height).toBeLessThan(40); // one line
    mkdirSync('test-results/recovery', { recursive: true });
    await page.screenshot({ path: 'test-results/recovery/notice.png' });

    await page.click('#recoveryDismiss');
    expect(await page.isVisible('#recoveryNotice')).toBe(false);
  });

  it('shows the splash when the project that was open is gone, the notice all the same', async () => {
    await live('b.showSplash();');
    await page.evaluate(() => sessionStorage.setItem('barsmith-session-v1', JSON.stringify({ projectId: 'p-deleted', activeOutputId: 1 })));
    await load('?recovered=crashed');
    expect(await page.isVisible('#splash')).toBe(true);
    expect(await live('return b.currentProjectId;')).toBeNull();
    expect(await page.isVisible('#recoveryNotice')).toBe(true);
  });

  it('restores nothing on an ordinary reload', async () => {
    await page.click('#newProject');
    await page.waitForSelector('#workspace:not([hidden])');
    await load('');
    expect(await page.isVisible('#splash')).toBe(true);
    expect(await page.isVisible('#recoveryNotice')).toBe(false);
  });
});
