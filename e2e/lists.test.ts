import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Harness } from '../frontend/editor/preview/testing/harness';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// The splash and list rows in real Chromium on the harness page: what each
// control shows and stores, and the splash's order and delete question.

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
  await page.evaluate(`import('/editor/preview/testing/harness.ts').then((m) => { m.mountHarness(480); })`);
});

describe('surfaces list', () => {
  beforeEach(async () => {
    await page.evaluate(() => {
      const h = window.harness;
      const output = h.state.project.outputs[0]!;
      output.screens = [{ id: 2, label: 'S/L', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', include: true, card: h.defaultCard() }];
      h.open.mode = 'map';
      h.open.activeOutputId = output.id;
      h.lists.surfaces();
    });
  });

  it('rotation: typing 200 stores 180 and moves the slider; double-clicking the slider resets both', async () => {
    await page.fill('#screenList .row-rot', '200');
    await page.press('#screenList .row-rot', 'Enter');
    await page.locator('#screenList .row-rot').blur();
    const after = await page.evaluate(() => ({
      rot: window.harness.state.project.outputs[0]!.screens[0]!.rot,
      slider: (document.querySelector('#screenList input[type=range]') as HTMLInputElement).value,
      field: (document.querySelector('#screenList .row-rot') as HTMLInputElement).value,
    }));
    expect(after).toEqual({ rot: 180, slider: '180', field: '180' });
    await page.dblclick('#screenList input[type=range]');
    const reset = await page.evaluate(() => ({
      rot: window.harness.state.project.outputs[0]!.screens[0]!.rot,
      slider: (document.querySelector('#screenList input[type=range]') as HTMLInputElement).value,
      field: (document.querySelector('#screenList .row-rot') as HTMLInputElement).value,
    }));
    expect(reset).toEqual({ rot: 0, slider: '0', field: '0' });
  });

  it('x, y, w, h store what was typed, rounded and not clamped', async () => {
    const fields = page.locator('#screenList .row-rect input');
    await fields.nth(0).fill('-40.5');
    await fields.nth(0).blur();
    await fields.nth(2).fill('99999');
    await fields.nth(2).blur();
    expect(await page.evaluate(() => { const s = window.harness.state.project.outputs[0]!.screens[0]!; return [s.x, s.w]; })).toEqual([-40, 99999]);
  });

  it('a row press selects the surface and keeps the pressed field in place', async () => {
    await page.click('#screenList .row-name');
    await page.keyboard.type('X');
    const result = await page.evaluate(() => ({
      selected: window.harness.vars.selectedSurfaceId,
      label: window.harness.state.project.outputs[0]!.screens[0]!.label,
      marked: document.querySelector('#screenList .list-row')!.classList.contains('selected'),
    }));
    expect(result).toEqual({ selected: 2, label: 'S/LX', marked: true });
  });
});

describe('outputs list', () => {
  it('shows the preset of the size, and "Custom" after a w of 3841', async () => {
    await page.evaluate(() => {
      const o = window.harness.state.project.outputs[0]!;
      o.width = 3840;
      o.height = 1080;
      window.harness.lists.outputs();
    });
    expect(await page.locator('#outputList select').inputValue()).toBe('Dual HD 3840×1080');
    const w = page.locator('#outputList .row-rect input').nth(2);
    await w.fill('3841');
    await w.blur();
    expect(await page.locator('#outputList select').inputValue()).toBe('Custom');
    expect(await page.evaluate(() => [window.harness.state.project.outputs[0]!.width, window.harness.calls.save])).toEqual([3841, 1]);
    await page.selectOption('#outputList select', 'UHD 3840×2160');
    expect(await page.evaluate(() => { const o = window.harness.state.project.outputs[0]!; return [o.width, o.height]; })).toEqual([3840, 2160]);
    expect(await page.locator('#outputList .row-rect input').nth(3).inputValue()).toBe('2160');
  });
});

describe('overlay list', () => {
  beforeEach(async () => {
    await page.evaluate(() => {
      const h = window.harness;
      h.state.overlays.push({ id: 1, type: 'text', text: 'ONE\nTWO\nTHREE\nFOUR\nFIVE', x: 0.5, y: 0.3, size: 0.05, color: '#ffffff' });
      h.lists.overlays();
    });
  });

  it('a five-line text shows four rows', async () => {
    expect(await page.locator('#overlayList textarea').getAttribute('rows')).toBe('4');
  });

  it('picking a background colour turns "Solid BG" on', async () => {
    await page.evaluate(() => {
      const bg = document.querySelector('#overlayList input[title="Background colour"]') as HTMLInputElement;
      bg.value = '#ff0000';
      bg.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const result = await page.evaluate(() => ({
      o: window.harness.state.overlays[0],
      ticked: (document.querySelector('#overlayList input[type=checkbox]') as HTMLInputElement).checked,
    }));
    expect(result.ticked).toBe(true);
    expect(result.o).toMatchObject({ bgOn: true, bgColor: '#ff0000' });
  });

  it('double-clicking the opacity slider restores 1; "✕" removes the overlay', async () => {
    await page.evaluate(() => { window.harness.state.overlays[0]!.opacity = 0.3; window.harness.lists.overlays(); });
    await page.dblclick('#overlayList input[type=range] >> nth=2');
    expect(await page.evaluate(() => window.harness.state.overlays[0]!.opacity)).toBe(1);
    await page.click('#overlayList .row-delete');
    expect(await page.evaluate(() => [window.harness.state.overlays.length, document.querySelectorAll('#overlayList .list-row').length])).toEqual([0, 0]);
  });
});

describe('splash', () => {
  beforeEach(async () => {
    await page.evaluate(() => {
      const h = window.harness;
      h.hub.projects.push({ id: 'pa', name: 'OLD', updatedAt: 1000 }, { id: 'pb', name: 'NEW', updatedAt: 3000 }, { id: 'pc', name: 'MID', updatedAt: 2000 });
      h.renderSplashList();
    });
  });

  it('lists the newest first and renames live without reordering', async () => {
    const names = () => page.$$eval('#splashList .splash-name', (inputs) => inputs.map((i) => (i as HTMLInputElement).value));
    expect(await names()).toEqual(['NEW', 'MID', 'OLD']);
    await page.locator('#splashList .splash-name').nth(2).fill('ZED');
    expect(await page.evaluate(() => window.harness.hub.projects[0]!.name)).toBe('ZED');
    expect(await names()).toEqual(['NEW', 'MID', 'ZED']);
    expect(await page.textContent('#splashStatus')).toBe('');
  });

  it('declining the delete question keeps the project; agreeing removes it', async () => {
    await page.evaluate(() => { window.harness.answers.push(false, true); });
    await page.click('#splashList .splash-row >> nth=0 >> .row-delete');
    await page.waitForTimeout(100);
    expect(await page.evaluate(() => [window.harness.deleted, window.harness.hub.projects.length])).toEqual([[], 3]);
    await page.click('#splashList .splash-row >> nth=0 >> .row-delete');
    await page.waitForFunction(() => window.harness.deleted.length === 1);
    expect(await page.evaluate(() => window.harness.deleted)).toEqual(['pb']);
    expect(await page.locator('#splashList .splash-row').count()).toBe(2);
  });

  it('an empty hub shows the status line', async () => {
    await page.evaluate(() => { window.harness.hub.projects.length = 0; window.harness.renderSplashList(); });
    expect(await page.textContent('#splashStatus')).toBe('No projects yet — create one to get started.');
  });
});
