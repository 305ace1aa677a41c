import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// The built app (dist/) in Chromium: the Export panel's buttons in the card,
// map and project views, the files they download, the texts they leave, and
// one export at a time.

let session: BrowserSession;
let page: Page;

const live = <T>(body: string) => page.evaluate(`(() => { const b = window.__barsmith; ${body} })()`) as Promise<T>;
const status = () => page.textContent('#exportStatus');
const visible = (ids: string[]) => Promise.all(ids.map((id) => page.isVisible(`#${id}`)));

/** Clicks a button and returns the names of the downloads until the status says it ended. */
async function exportBy(id: string): Promise<string[]> {
  const names: string[] = [];
  const onDownload = (download: { suggestedFilename(): string }) => names.push(download.suggestedFilename());
  page.on('download', onDownload);
  await page.click(`#${id}`);
  await page.waitForFunction(() => document.getElementById('exportProgress')!.hidden && !(document.getElementById('exportPng') as HTMLButtonElement).disabled, null, { timeout: 100_000 });
  await page.waitForTimeout(300);
  page.off('download', onDownload);
  return names;
}

async function shot(name: string): Promise<void> {
  mkdirSync('test-results/export', { recursive: true });
  await page.screenshot({ path: `test-results/export/${name}.png` });
}

beforeAll(async () => {
  session = await launchChromium();
  ({ page } = await openApp(session));
  await page.click('#newProject');
  await page.waitForSelector('#workspace:not([hidden])');
  await live(`Object.assign(b.state, { title: 'Panel test', width: 320, height: 180, fps: 25, duration: 1 }); b.updateView();`);
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

describe('the Export panel', () => {
  it('in the card view: the card group only, a PNG and an MP4 under their names', async () => {
    expect(await visible(['exportCard', 'exportMapButtons', 'exportProjectButtons'])).toEqual([true, false, false]);
    expect(await exportBy('exportPng')).toEqual(['barsmith_320x180.png']);
    expect(await status()).toBe('PNG saved.');
    expect(await exportBy('exportMp4')).toEqual(['barsmith_320x180_25fps_1s.mp4']);
    expect(await status()).toMatch(/^MP4 saved \(\d+\.\d MB\) — no audio \(AAC encode unsupported here\)\.$|^MP4 saved \(\d+\.\d MB\)\.$/);
    await shot('card');
  });

  it('drops a second click while an export runs, and the preview stands still meanwhile', async () => {
    // A clip long enough to look at the preview while it is made.
    await live('Object.assign(b.state, { width: 1920, height: 1080, duration: 4 }); b.updateView();');
    const names: string[] = [];
    page.on('download', (download) => names.push(download.suggestedFilename()));
    // Both clicks in one task: the second lands while the first export runs.
    await page.evaluate(() => {
      document.getElementById('exportMp4')!.click();
      (document.getElementById('exportPng') as HTMLButtonElement).disabled = false;
      document.getElementById('exportPng')!.click();
    });
    expect(await page.isVisible('#exportProgress')).toBe(true);
    const before = await page.textContent('#timeReadout');
    await page.waitForTimeout(400);
    expect(await page.isVisible('#exportProgress')).toBe(true);
    expect(await page.textContent('#timeReadout')).toBe(before);
    await shot('card-running');
    await page.waitForFunction(() => document.getElementById('exportProgress')!.hidden, null, { timeout: 100_000 });
    await page.waitForTimeout(300);
    expect(names).toEqual(['barsmith_1920x1080_25fps_4s.mp4']);
    page.removeAllListeners('download');
    // The preview moves again once the export is over.
    const after = await page.textContent('#timeReadout');
    await page.waitForTimeout(400);
    expect(await page.textContent('#timeReadout')).not.toBe(after);
    await live('Object.assign(b.state, { width: 320, height: 180, duration: 1 }); b.updateView();');
  });

  it('in the map and project views: their groups, names and texts', async () => {
    await page.click('#tabProject');
    expect(await visible(['exportCard', 'exportMapButtons', 'exportProjectButtons'])).toEqual([false, false, true]);
    const outputs = await live<Array<{ id: number; name: string; width: number; height: number; screens: unknown[] }>>('return b.state.project.outputs;');
    expect(outputs.length).toBeGreaterThan(0);
    await exportBy('exportProjectPng');
    expect(await status()).toBe('Project PNG saved.');
    const outputsPng = await exportBy('exportOutputsPng');
    expect(outputsPng).toHaveLength(outputs.length);
    expect(outputsPng.every((name) => /^outputmap_\w+_\d+x\d+\.png$/.test(name))).toBe(true);
    expect(await status()).toBe(`${outputs.length} output PNG${outputs.length > 1 ? 's' : ''} saved.`);
    const project = await exportBy('exportProjectMp4');
    expect(project).toHaveLength(1);
    expect(project[0]).toMatch(/^project_\d+x\d+_25fps_1s\.mp4$/);
    expect(await status()).toMatch(/^Project MP4 saved \(\d+\.\d MB\)\.$/);
    const surfaces = outputs.reduce((sum, output) => sum + output.screens.length, 0);
    const zip = await exportBy('exportAllCardsZip');
    if (surfaces === 0) {
      expect(zip).toEqual([]);
      expect(await status()).toBe('No surfaces in this project.');
    } else {
      expect(zip).toEqual(['barsmiths.zip']);
    }
    await shot('project');

    const first = outputs[0]!;
    await live(`b.activeOutputId = ${first.id};`);
    expect(await visible(['exportCard', 'exportMapButtons', 'exportProjectButtons'])).toEqual([false, true, false]);
    const safeName = first.name.replace(/[^A-Za-z0-9_-]+/g, '_') || 'output';
    expect(await exportBy('exportMapPng')).toEqual([`outputmap_${safeName}_${first.width}x${first.height}.png`]);
    expect(await status()).toBe('Map PNG saved.');
    expect(await exportBy('exportMapMp4')).toEqual([`outputmap_${safeName}_${first.width}x${first.height}_25fps_1s.mp4`]);
    expect(await status()).toMatch(/^Map MP4 saved \(\d+\.\d MB\)\.$/);
    await shot('map');
  });
});

describe('Cancel beside the progress bar', () => {
  /** Starts an export, waits until its bar moves, stops it by `how`; returns the downloads seen meanwhile. */
  async function cancelled(id: string, how: 'button' | 'escape'): Promise<string[]> {
    const names: string[] = [];
    const onDownload = (download: { suggestedFilename(): string }) => names.push(download.suggestedFilename());
    page.on('download', onDownload);
    await page.click(`#${id}`);
    await page.waitForFunction(() => (document.getElementById('exportProgress') as HTMLProgressElement).value > 0, null, { timeout: 60_000 });
    expect(await page.isVisible('#exportCancel')).toBe(true);
    if (how === 'button') {
      await page.click('#exportCancel');
    } else {
      // The Cancel button took the focus when the export started.
      expect(await page.evaluate(() => document.activeElement?.id)).toBe('exportCancel');
      await page.keyboard.press('Escape');
    }
    await page.waitForFunction(() => document.getElementById('exportProgress')!.hidden, null, { timeout: 10_000 });
    await page.waitForTimeout(300);
    page.off('download', onDownload);
    return names;
  }

  it.each([
    ['an MP4 by its button', 'exportMp4', 'button'],
    ['an MP4 by Esc', 'exportMp4', 'escape'],
  ] as const)('stops %s: nothing downloaded, the panel ready, the next export works', async (_label, id, how) => {
    await page.click('#tabCard');
    await live('Object.assign(b.state, { width: 1920, height: 1080, duration: 6 }); b.updateView();');
    expect(await cancelled(id, how)).toEqual([]);
    expect(await status()).toBe('Export cancelled.');
    expect(await visible(['exportCancel', 'exportProgress'])).toEqual([false, false]);
    expect(await page.isEnabled(`#${id}`)).toBe(true);
    // Focus went back to the button that started it.
    expect(await page.evaluate(() => document.activeElement?.id)).toBe(id);
    await live('Object.assign(b.state, { width: 320, height: 180, duration: 1 }); b.updateView();');
    expect(await exportBy('exportPng')).toEqual(['barsmith_320x180.png']);
    expect(await status()).toBe('PNG saved.');
  });

  it('stops the archive of cards between two cards', async () => {
    await page.click('#tabProject');
    await live(`
      const output = b.state.project.outputs[0];
      b.activeOutputId = output.id;
      for (let i = 0; i < 6; i++) document.getElementById('addScreen').click();
      for (const screen of output.screens) Object.assign(screen, { w: 3840, h: 2160 });
      b.activeOutputId = null;
    `);
    expect(await cancelled('exportAllCardsZip', 'button')).toEqual([]);
    expect(await status()).toBe('Export cancelled.');
    expect(await exportBy('exportProjectPng')).toHaveLength(1);
    await shot('cancelled');
  });
});
