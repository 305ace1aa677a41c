import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import { inject } from 'vitest';
import type { Page } from 'playwright-core';
import { appStarted, errorsOf, launchChromium, openApp, type BrowserSession } from './browser';

// The built editor (dist/) in Chromium: start-up, modes and panels, bound
// controls writing where they should, the LED coupling, the panel memory,
// the look's rules, and that the page fetches nothing from anywhere else.

let session: BrowserSession;
const pages: Array<{ page: Page; requests: string[] }> = [];

async function app(viewport?: { width: number; height: number }) {
  const opened = await openApp(session, viewport);
  pages.push(opened);
  return opened;
}

async function newProject(page: Page): Promise<void> {
  await page.click('#newProject');
  await page.waitForSelector('#workspace:not([hidden])');
}

/** Types into a numeric field and commits it (change), as a user leaving the field does. */
async function commit(page: Page, selector: string, text: string): Promise<void> {
  await page.fill(selector, text);
  await page.press(selector, 'Tab');
}

const live = <T>(page: Page, body: string) => page.evaluate(`(() => { const b = window.__barsmith; ${body} })()`) as Promise<T>;

async function shot(page: Page, name: string): Promise<void> {
  mkdirSync('test-results/editor', { recursive: true });
  await page.screenshot({ path: `test-results/editor/${name}.png` });
}

beforeAll(async () => {
  session = await launchChromium();
});

afterAll(async () => {
  const origin = new URL(inject('distUrl')).origin;
  for (const { page, requests } of pages) {
    expect(errorsOf(page)).toEqual([]);
    // Nothing leaves the app's own origin: no font service, no anything.
    expect(requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith('blob:'))).toEqual([]);
  }
  await session.close();
});

describe('start-up', () => {
  it('shows the splash alone and loads only the three built files', async () => {
    const { page, requests } = await app();
    expect(await page.isVisible('#splash')).toBe(true);
    expect(await page.isVisible('#workspace')).toBe(false);
    expect(await page.textContent('.splash-column')).toContain('Multi-output test pattern generator');
    // Fonts come inside the style sheet: the document, its script and its style sheet, nothing else.
    // Loading both faces makes no request: they are data inside the style sheet.
    expect(await page.evaluate(async () => {
      const faces = await Promise.all(['Space Grotesk', 'JetBrains Mono'].map((f) => document.fonts.load(`12px "${f}"`)));
      return faces.map((list) => list.length > 0 && list.every((face) => face.status === 'loaded'));
    })).toEqual([true, true]);
    // Sorted by extension: the hashes decide no order.
    const paths = requests.map((url) => new URL(url).pathname).sort((a, b) => a.split('.').pop()!.localeCompare(b.split('.').pop()!));
    expect(paths).toEqual(['/', expect.stringMatching(/^\/assets\/index-[\w-]+\.css$/), expect.stringMatching(/^\/assets\/index-[\w-]+\.js$/)]);
    expect(await page.evaluate(() => document.body.hasAttribute('data-desktop'))).toBe(false);
    expect(await page.evaluate(() => Object.keys(window.__barsmith!).sort())).toEqual([
      'activeOutput', 'activeOutputId', 'createProject', 'currentProjectId', 'editingScreenId', 'elementHitboxes',
      'exportMP4', 'exportPNG', 'openProject', 'resolveActiveCard', 'showSplash', 'state', 'updateView',
    ]);
    await shot(page, 'splash');
  });

  it('"+ New project" stores a hub entry and a record with the default output, and opens it', async () => {
    const { page } = await app();
    await newProject(page);
    const stored = await page.evaluate(() => {
      const hub = JSON.parse(localStorage.getItem('barsmith-hub-v1')!);
      const record = JSON.parse(localStorage.getItem(`barsmith-proj-${hub.projects[0].id}`)!);
      return { hub, outputs: record.project.outputs.map((o: { id: number; name: string }) => [o.id, o.name]), mode: record.mode, current: window.__barsmith!.currentProjectId };
    });
    expect(stored.hub.projects).toEqual([{ id: expect.stringMatching(/^p[0-9a-z]+$/), name: 'PROJECT 1', updatedAt: expect.any(Number) }]);
    expect(stored.outputs).toEqual([[1, 'OUTPUT 1']]);
    expect(stored.current).toBe(stored.hub.projects[0].id);
    expect(await page.isVisible('#splash')).toBe(false);
    expect(await page.isVisible('#sidePanel')).toBe(true);
    expect(await page.isVisible('#preview')).toBe(true);
    // "⏏" closes it again.
    await page.click('#tabSplash');
    expect(await page.isVisible('#splash')).toBe(true);
    expect(await live(page, 'return b.currentProjectId;')).toBe(null);
  });
});

describe('modes', () => {
  const cardOnly = ['resolution', 'pattern', 'elements', 'colours', 'overlays'];
  const panelShown = (page: Page) => page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll<HTMLElement>('details.panel')].map((p) => [p.dataset.panel, !p.hidden])));

  it.each([
    ['card', { file: true, project: false, output: false, surfaces: false, resolution: true, pattern: true, timing: true, elements: true, colours: true, overlays: true, ndi: false, return: false, export: true }, '#exportCard'],
    ['project', { file: true, project: true, output: false, surfaces: false, resolution: false, pattern: false, timing: true, elements: false, colours: false, overlays: false, ndi: false, return: false, export: true }, '#exportProjectButtons'],
    ['map', { file: true, project: false, output: true, surfaces: true, resolution: false, pattern: false, timing: true, elements: false, colours: false, overlays: false, ndi: false, return: false, export: true }, '#exportMapButtons'],
  ] as const)('%s mode shows its panels and export group', async (mode, shown, group) => {
    const { page } = await app();
    await newProject(page);
    if (mode !== 'card') await page.click('#tabProject');
    if (mode === 'map') await live(page, 'b.activeOutputId = 1;');
    expect(await live(page, 'return b.state.mode;')).toBe(mode === 'card' ? 'card' : 'project');
    expect(await panelShown(page)).toEqual(shown);
    for (const id of ['#exportCard', '#exportMapButtons', '#exportProjectButtons']) {
      expect(await page.isHidden(id), id).toBe(id !== group);
    }
    // The card-only parts inside always-shown panels.
    await page.click('details[data-panel="timing"] > summary');
    await page.click('details[data-panel="file"] > summary');
    expect(await page.isVisible('#saveCard')).toBe(mode === 'card');
    expect(await page.isVisible('#animation')).toBe(mode === 'card');
    expect(await page.isVisible('#fps')).toBe(true);
    expect(await page.isVisible('#editBanner')).toBe(mode === 'map');
    if (mode === 'map') expect(await page.textContent('#bannerText')).toBe('OUTPUT 1');
    expect(await page.getAttribute('#tabCard', 'class')).toContain(mode === 'card' ? 'active' : 'tab');
    expect((await page.getAttribute('#tabProject', 'class'))!.includes('active')).toBe(mode !== 'card');
    await shot(page, `mode-${mode}`);
    if (mode === 'map') for (const name of cardOnly) expect(shown[name as keyof typeof shown]).toBe(false);
  });

  it('opening an output with the Card tab active stays on the standalone card', async () => {
    const { page } = await app();
    await newProject(page);
    await live(page, 'b.activeOutputId = 1;');
    expect(await page.isVisible('details[data-panel="resolution"]')).toBe(true);
    expect(await page.isVisible('#editBanner')).toBe(false);
  });

  it('"◀ Back" leads from a surface\'s card to its map, then to the project', async () => {
    const { page } = await app();
    await newProject(page);
    await page.click('#tabProject');
    await live(page, 'b.activeOutputId = 1;');
    await page.click('#addScreen');
    await live(page, 'b.editingScreenId = 2;');
    expect(await page.textContent('#bannerText')).toBe('OUTPUT 1 · editing S/L');
    expect(await page.isVisible('details[data-panel="resolution"]')).toBe(true);
    await shot(page, 'mode-surface-card');
    await page.click('#backButton');
    expect(await live(page, 'return [b.activeOutputId, b.editingScreenId];')).toEqual([1, null]);
    expect(await page.textContent('#bannerText')).toBe('OUTPUT 1');
    await page.click('#backButton');
    expect(await live(page, 'return [b.activeOutputId, b.editingScreenId];')).toEqual([null, null]);
    expect(await page.isVisible('#editBanner')).toBe(false);
    expect(await page.isVisible('details[data-panel="project"]')).toBe(true);
  });
});

describe('bound controls', () => {
  it('commits W and H on a surface\'s card into the surface rectangle, clamped', async () => {
    const { page } = await app();
    await newProject(page);
    await page.click('#tabProject');
    await live(page, 'b.activeOutputId = 1;');
    await page.click('#addScreen');
    await live(page, 'b.editingScreenId = 2;');
    const screen = () => live<{ w: number; h: number; card: Record<string, unknown> }>(page, 'return b.state.project.outputs[0].screens[0];');
    expect(await page.inputValue('#width')).toBe('960');
    for (const [typed, stored] of [['700', 700], ['20000', 8192], ['', 16], ['0', 16]] as const) {
      await commit(page, '#width', typed);
      expect((await screen()).w).toBe(stored);
      expect(await page.inputValue('#width')).toBe(String(stored));
    }
    await commit(page, '#height', '540');
    expect((await screen()).h).toBe(540);
    expect(await live(page, 'return [b.state.width, b.state.height];')).toEqual([1920, 1080]);
    // Project timing goes to the project, never onto the surface's card.
    await page.click('details[data-panel="timing"] > summary');
    await page.selectOption('#fps', '50');
    await commit(page, '#duration', '1000');
    expect(await live(page, 'return [b.state.fps, b.state.duration];')).toEqual([50, 600]);
    expect((await screen()).card).not.toHaveProperty('fps');
    // And it was saved.
    const storedScreen = await page.evaluate(() => {
      const id = window.__barsmith!.currentProjectId;
      return JSON.parse(localStorage.getItem(`barsmith-proj-${id}`)!).project.outputs[0].screens[0];
    });
    expect([storedScreen.w, storedScreen.h]).toEqual([16, 540]);
  });

  it('follows the LED panel grid on the standalone card: 15 × 8 panels of 128 px → 1920 × 1024, "Custom"', async () => {
    const { page } = await app();
    await newProject(page);
    await page.selectOption('#pattern', 'led');
    expect(await page.isVisible('#ledBox')).toBe(true);
    for (const [id, value] of [['#panelsX', '15'], ['#panelsY', '8'], ['#panelW', '128'], ['#panelH', '128']]) await commit(page, id!, value!);
    expect(await live(page, 'return [b.state.width, b.state.height];')).toEqual([1920, 1024]);
    expect([await page.inputValue('#width'), await page.inputValue('#height')]).toEqual(['1920', '1024']);
    expect(await page.$eval('#preset', (s: HTMLSelectElement) => s.selectedOptions[0]!.textContent)).toBe('Custom');
    expect(await page.textContent('#ledHint')).toBe('15 × 8 panels → 1920 × 1024px');
    // A typed size gives way to the grid at the next view update.
    await commit(page, '#width', '1000');
    await live(page, 'b.updateView();');
    expect(await page.inputValue('#width')).toBe('1920');
    // A huge grid is bounded so no impossible raster is made.
    await commit(page, '#panelsX', '4096');
    await commit(page, '#panelW', '4096');
    expect(await live(page, 'return b.state.width;')).toBe(16384);
    await shot(page, 'led');
  });

  it('compares the grid with a surface rectangle without changing it', async () => {
    const { page } = await app();
    await newProject(page);
    await page.click('#tabProject');
    await live(page, 'b.activeOutputId = 1;');
    await page.click('#addScreen');
    await live(page, 'b.editingScreenId = 2;');
    await page.selectOption('#pattern', 'led');
    expect(await page.textContent('#ledHint')).toBe('15 × 8 panels = 1920 × 1024px (surface is 960 × 1080)');
    expect(await live(page, 'const s = b.state.project.outputs[0].screens[0]; return [s.w, s.h];')).toEqual([960, 1080]);
  });

  it('disables the standard-only toggles off the standard pattern and keeps their ticks', async () => {
    const { page } = await app();
    await newProject(page);
    await page.click('details[data-panel="elements"] > summary');
    await page.uncheck('#showRamp');
    await page.selectOption('#pattern', 'smpte');
    const toggles = () => page.$$eval('#elementToggles input', (boxes) =>
      (boxes as HTMLInputElement[]).map((b) => [b.id, b.checked, b.disabled, getComputedStyle(b.closest('label')!).opacity]));
    expect((await toggles()).slice(0, 5)).toEqual([
      ['showGrid', true, true, '0.4'], ['showCircles', true, true, '0.4'], ['showColorBars', true, true, '0.4'],
      ['showRamp', false, true, '0.4'], ['showCounter', true, false, '1'],
    ]);
    expect(await page.textContent('label:has(#showSafe)')).toBe(' Safe areas (93% / 90%)');
    expect(await live(page, 'return [b.state.showGrid, b.state.showRamp];')).toEqual([true, false]);
    await page.selectOption('#pattern', 'standard');
    expect((await toggles()).slice(0, 4).map((t) => t[2])).toEqual([false, false, false, false]);
    await shot(page, 'elements');
  });

  it('picks a resolution preset and leaves the size alone on "Custom"', async () => {
    const { page } = await app();
    await newProject(page);
    await page.selectOption('#preset', { label: 'Portrait 1080×1920' });
    expect(await live(page, 'return [b.state.width, b.state.height];')).toEqual([1080, 1920]);
    expect(await page.inputValue('#width')).toBe('1080');
    await page.selectOption('#preset', { label: 'Custom' });
    expect(await live(page, 'return [b.state.width, b.state.height];')).toEqual([1080, 1920]);
  });

  it('edits the open output in the Output panel', async () => {
    const { page } = await app();
    await newProject(page);
    await page.click('#tabProject');
    await live(page, 'b.activeOutputId = 1;');
    await page.selectOption('#outPreset', { label: 'Dual HD 3840×1080' });
    expect(await live(page, 'const o = b.activeOutput(); return [o.width, o.height];')).toEqual([3840, 1080]);
    await commit(page, '#outWidth', '3841');
    expect(await page.$eval('#outPreset', (s: HTMLSelectElement) => s.selectedOptions[0]!.textContent)).toBe('Custom');
    await commit(page, '#outHeight', '99999');
    await page.selectOption('#outAnimation', 'swipe');
    await page.fill('#outAnimAngle', '30');
    expect(await live(page, 'const o = b.activeOutput(); return [o.width, o.height, o.animation, o.animAngle];')).toEqual([3841, 16384, 'swipe', '30']);
  });
});

describe('panel memory and look', () => {
  it('keeps a closed panel closed and an opened one open after a reload', async () => {
    const { page } = await app();
    await newProject(page);
    await page.click('details[data-panel="export"] > summary');
    await page.click('details[data-panel="colours"] > summary');
    // The details element's toggle event fires after the click returns.
    await expect.poll(async () => JSON.parse((await page.evaluate(() => localStorage.getItem('barsmith-panels-v1'))) ?? 'null')).toEqual({ export: false, colours: true });
    await page.reload();
    await appStarted(page);
    const open = await page.$$eval('details.panel', (ps) => Object.fromEntries((ps as HTMLDetailsElement[]).map((p) => [p.dataset.panel, p.open])));
    expect(open).toMatchObject({ export: false, colours: true, resolution: true, file: false });
  });

  it('lays out the bar, the 320 px panel and a preview that only ever scales down', async () => {
    const { page } = await app();
    await newProject(page);
    const box = async (selector: string) => (await page.locator(selector).boundingBox())!;
    expect((await box('#appBar')).height).toBe(48);
    expect((await box('#sidePanel')).width).toBe(320);
    expect(await page.$eval('#sidePanel', (e) => getComputedStyle(e).overflowY)).toBe('auto');
    const area = await box('#previewArea');
    // A 1920 × 1080 card is scaled down into the area (20 px inside), centred, aspect kept.
    const big = await box('#preview');
    expect(big.width).toBeLessThanOrEqual(area.width - 40 + 0.5);
    expect(Math.abs(big.width / big.height - 1920 / 1080)).toBeLessThan(0.01);
    expect(Math.abs(big.x + big.width / 2 - (area.x + area.width / 2))).toBeLessThan(1);
    // A small card is shown at its own size, never enlarged (the border adds 2 px).
    await commit(page, '#width', '400');
    await commit(page, '#height', '200');
    await expect.poll(async () => { const small = await box('#preview'); return [small.width, small.height]; }).toEqual([402, 202]);
    expect(await page.$eval('button', (b) => getComputedStyle(b).borderRadius)).toBe('999px');
  });

  it('hides the bar title at 720 px and switches transitions off for reduced motion', async () => {
    const { page } = await app({ width: 720, height: 700 });
    expect(await page.isVisible('#homeLink')).toBe(false);
    await page.setViewportSize({ width: 721, height: 700 });
    expect(await page.isVisible('#homeLink')).toBe(true);
    const duration = () => page.$eval('details.panel > summary', (s) => getComputedStyle(s, '::after').transitionDuration);
    expect(await duration()).not.toBe('0s');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    expect(await duration()).toBe('0s');
  });
});
