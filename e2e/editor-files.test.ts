import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { inject } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// Files and the store in the built editor: saved files downloaded and
// parsed, imports of each kind through the file chooser (replace question
// declined and accepted), and a store that refuses writes.

let session: BrowserSession;
const pages: Array<{ page: Page; requests: string[] }> = [];

async function newProject(): Promise<Page> {
  const opened = await openApp(session);
  pages.push(opened);
  const { page } = opened;
  await page.click('#newProject');
  await page.waitForSelector('#workspace:not([hidden])');
  await page.click('details[data-panel="file"] > summary');
  await page.click('details[data-panel="overlays"] > summary');
  page.setDefaultTimeout(10_000);
  return page;
}

const live = <T>(page: Page, body: string) => page.evaluate(`(() => { const b = window.__barsmith; ${body} })()`) as Promise<T>;

async function download(page: Page, button: string): Promise<{ name: string; file: Record<string, unknown> }> {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return { name: saved.suggestedFilename(), file: JSON.parse(readFileSync((await saved.path())!, 'utf8')) };
}

const wrap = (kind: string, data: unknown) => JSON.stringify({ app: 'barsmith', kind, version: 1, data });

async function pick(page: Page, button: string, name: string, text: string): Promise<void> {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(button)]);
  await chooser.setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
}

const storedRecord = (page: Page) => page.evaluate(() =>
  JSON.parse(localStorage.getItem(`barsmith-proj-${window.__barsmith!.currentProjectId}`)!));

beforeAll(async () => {
  session = await launchChromium();
});

afterAll(async () => {
  const origin = new URL(inject('distUrl')).origin;
  for (const { page, requests } of pages) {
    expect(errorsOf(page)).toEqual([]);
    expect(requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith('blob:'))).toEqual([]);
  }
  await session.close();
});

describe('saved files', () => {
  it('"Save project" downloads the live state in the wrapper', async () => {
    const page = await newProject();
    await page.fill('#title', 'MAIN');
    const { name, file } = await download(page, '#saveProject');
    expect(name).toBe('barsmith-project.json');
    expect(Object.keys(file)).toEqual(['app', 'kind', 'version', 'data']);
    expect(file).toMatchObject({ app: 'barsmith', kind: 'project', version: 1, data: { title: 'MAIN', project: { outputs: [{ name: 'OUTPUT 1' }] } } });
    expect(await page.textContent('#fileStatus')).toBe('Project saved.');
  });

  it('"Save card" downloads the card design in its field order, named after the edited surface', async () => {
    const page = await newProject();
    const standalone = await download(page, '#saveCard');
    expect(standalone.name).toBe('barsmith-card_design.json');
    const data = standalone.file.data as Record<string, unknown>;
    expect(Object.keys(data).slice(0, 3)).toEqual(['pattern', 'panelW', 'panelH']);
    // Fields added since (the frame code's flag) follow the size.
    expect(Object.keys(data).slice(-6)).toEqual(['title', 'overlays', 'layout', 'width', 'height', 'showFrameCode']);
    expect(Object.keys(data)).toHaveLength(35);
    expect(data).toHaveProperty('showFrameCode', false);
    // The Timecode element is the card's; its start timecode is the project's, like the frame rate.
    expect(data).toHaveProperty('showTimecode', false);
    expect(data).not.toHaveProperty('timecodeStart');
    expect(await page.textContent('#fileStatus')).toBe('Card design saved.');

    await page.click('#tabProject');
    await live(page, 'b.activeOutputId = 1;');
    await page.click('#addScreen');
    await live(page, 'b.editingScreenId = 2;');
    const surface = await download(page, '#saveCard');
    expect(surface.name).toBe('barsmith-card_S_L.json');
    expect(surface.file.data).toMatchObject({ width: 960, height: 1080 });
    expect(surface.file.data).not.toHaveProperty('fps');
  });
});

describe('import through the file chooser', () => {
  it('asks before replacing the open project; declining changes nothing', async () => {
    const page = await newProject();
    await page.fill('#title', 'KEEP');
    const before = await storedRecord(page);
    const id = await live(page, 'return b.currentProjectId;');
    const file = wrap('project', { title: 'IMPORTED', width: 1280, height: 720, project: { outputs: [{ id: 7, name: 'LED', screens: [] }] } });

    let question = '';
    page.once('dialog', (dialog) => { question = dialog.message(); void dialog.dismiss(); });
    await pick(page, '#importButton', 'show.json', file);
    await expect.poll(() => question).toBe('Replace the current project with the imported one?');
    expect(await live(page, 'return b.state.title;')).toBe('KEEP');
    expect(await storedRecord(page)).toEqual(before);
    expect(await page.textContent('#fileStatus')).toBe('');

    // The same file again (the picker was reset), accepted this time.
    page.once('dialog', (dialog) => void dialog.accept());
    await pick(page, '#importButton', 'show.json', file);
    await expect.poll(() => page.textContent('#fileStatus')).toBe('Project imported.');
    expect(await live(page, 'return [b.currentProjectId, b.state.title, b.state.project.outputs[0].name];')).toEqual([id, 'IMPORTED', 'LED']);
    expect(await page.inputValue('#title')).toBe('IMPORTED');
    expect((await storedRecord(page)).title).toBe('IMPORTED');
  });

  it('imports an output and a card design into the open project', async () => {
    const page = await newProject();
    await pick(page, '#importButton', 'o.json', wrap('output', { id: 1, name: 'STAGE', width: 3840, screens: [{ id: 2, label: 'A', x: 0, y: 0, w: 100, h: 100, card: {} }] }));
    await expect.poll(() => page.textContent('#fileStatus')).toBe('Output "STAGE" imported — see the Project page.');
    expect(await live(page, 'return b.state.project.outputs.map((o) => [o.id, o.name, o.px]);')).toEqual([[1, 'OUTPUT 1', 0], [2, 'STAGE', 1920]]);

    await pick(page, '#importButton', 'c.json', wrap('card', { pattern: 'smpte', title: 'CARD', width: 1280, height: 720, fps: 60 }));
    await expect.poll(() => page.textContent('#fileStatus')).toBe('Card design imported.');
    expect(await live(page, 'return [b.state.pattern, b.state.title, b.state.width, b.state.height, b.state.fps];')).toEqual(['smpte', 'CARD', 1280, 720, 25]);
    // The controls show the imported card.
    expect([await page.inputValue('#pattern'), await page.inputValue('#width'), await page.isDisabled('#showGrid')]).toEqual(['smpte', '1280', true]);

    await page.click('#tabProject');
    await pick(page, '#importButton', 'c.json', wrap('card', { pattern: 'ebu' }));
    await expect.poll(() => page.textContent('#fileStatus')).toBe('Open a card (Card tab, or ✎ on a surface) to import a card design.');
    await pick(page, '#importButton', 'x.json', '{"kind":"card","data":{}}');
    await expect.poll(() => page.textContent('#fileStatus')).toBe('Not a Barsmith file.');
  });

  it('creates a project from a file picked on the splash', async () => {
    const opened = await openApp(session);
    pages.push(opened);
    const { page } = opened;
    await pick(page, '#importProject', 'barsmith-Stage A.json', wrap('project', { title: 'FROM FILE' }));
    await page.waitForSelector('#workspace:not([hidden])');
    const hub = await page.evaluate(() => JSON.parse(localStorage.getItem('barsmith-hub-v1')!));
    expect(hub.projects.map((p: { name: string }) => p.name)).toEqual(['Stage A']);
    expect(await live(page, 'return b.state.title;')).toBe('FROM FILE');
    expect(await page.textContent('#splashStatus')).toBe('Project imported.');

    // A project file that cannot be loaded leaves no project behind.
    await page.click('#tabSplash');
    await pick(page, '#importProject', 'bad.json', wrap('project', { project: { outputs: 3 } }));
    await expect.poll(() => page.textContent('#splashStatus')).toBe('Could not read that file.');
    expect((await page.evaluate(() => JSON.parse(localStorage.getItem('barsmith-hub-v1')!))).projects).toHaveLength(1);
    expect(await page.isVisible('#splash')).toBe(true);
  });
});

describe('a store that refuses writes', () => {
  it('keeps working, warns until a write goes through again', async () => {
    const page = await newProject();
    await page.evaluate(() => {
      const setItem = Storage.prototype.setItem;
      (window as unknown as { restoreStore: () => void }).restoreStore = () => { Storage.prototype.setItem = setItem; };
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key.startsWith('barsmith-proj-')) throw new DOMException('full', 'QuotaExceededError');
        setItem.call(this, key, value);
      };
    });
    await page.fill('#title', 'BIG LOGO');
    expect(await page.isVisible('#storeWarning')).toBe(true);
    expect(await page.textContent('#storeWarning')).toContain('could not be stored');
    expect(await live(page, 'return b.state.title;')).toBe('BIG LOGO');
    expect((await storedRecord(page)).title).toBe('');
    await page.screenshot({ path: 'test-results/editor/store-warning.png' });

    await page.evaluate(() => (window as unknown as { restoreStore: () => void }).restoreStore());
    await page.fill('#title', 'BIG LOGO 2');
    expect(await page.isVisible('#storeWarning')).toBe(false);
    expect((await storedRecord(page)).title).toBe('BIG LOGO 2');
  });
});
