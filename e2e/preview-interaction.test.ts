import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Harness } from '../frontend/editor/preview/testing/harness';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// The preview's pointer, key and transport handling and the list rows in real
// Chromium, with real pointer events, on a harness page: the live state, a
// small editor that counts saves and list rebuilds, and the real preview.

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
  // One page for the file; each test mounts a fresh harness over a default state.
  await page.mouse.up();
  await page.evaluate(`import('/editor/preview/testing/harness.ts').then((m) => { m.mountHarness(960); })`);
});

/** Client coordinates of a canvas pixel. */
async function client(x: number, y: number): Promise<{ x: number; y: number }> {
  return page.evaluate(([cx, cy]) => {
    const c = document.getElementById('preview') as HTMLCanvasElement;
    const r = c.getBoundingClientRect();
    return { x: r.left + (cx! * r.width) / c.width, y: r.top + (cy! * r.height) / c.height };
  }, [x, y]);
}

async function frames(n = 2): Promise<void> {
  for (let i = 0; i < n; i += 1) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(null))));
}

/** Presses at canvas point a, moves in steps to b, releases; returns the save count seen before the release. */
async function drag(a: [number, number], b: [number, number], steps = 6): Promise<number> {
  const from = await client(...a);
  const to = await client(...b);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await frames(1);
  const savesWhileDragging = await page.evaluate(() => window.harness.calls.save);
  await page.mouse.up();
  return savesWhileDragging;
}

async function mapWith(screens: Array<{ id: number; x: number; y: number; w: number; h: number; rot?: number }>): Promise<void> {
  await page.evaluate((list) => {
    const h = window.harness;
    const output = h.state.project.outputs[0]!;
    output.screens = list.map((s) => ({ label: `S${s.id}`, color: '#00e08a', include: true, card: h.defaultCard(), ...s })) as never;
    h.open.mode = 'map';
    h.open.activeOutputId = output.id;
    h.lists.surfaces();
  }, screens);
  await frames();
}

describe('surface drags', () => {
  it('snaps a surface edge to edge, writes no store while moving and saves once at release', async () => {
    await mapWith([{ id: 2, x: 0, y: 0, w: 500, h: 400 }, { id: 3, x: 900, y: 300, w: 400, h: 300 }]);
    // Grab at (1000, 400); left edge goes to 900 − 388 = 512, 12 px from 500.
    const during = await drag([1000, 400], [612, 420]);
    expect(during).toBe(0);
    const result = await page.evaluate(() => {
      const h = window.harness;
      const s = h.state.project.outputs[0]!.screens[1]!;
      const row = document.querySelectorAll('#screenList .row-rect input');
      return { x: s.x, y: s.y, saves: h.calls.save, selected: h.vars.selectedSurfaceId, rowX: (row[4] as HTMLInputElement).value };
    });
    expect(result).toEqual({ x: 500, y: 320, saves: 1, selected: 3, rowX: '500' });
  });

  it('does not snap at 13 px', async () => {
    await mapWith([{ id: 2, x: 0, y: 0, w: 500, h: 400 }, { id: 3, x: 900, y: 300, w: 400, h: 300 }]);
    await drag([1000, 400], [613, 400]);
    expect(await page.evaluate(() => window.harness.state.project.outputs[0]!.screens[1]!.x)).toBe(513);
  });

  it('a 90° surface has no resize handle and stops at the edge by its footprint', async () => {
    await mapWith([{ id: 2, x: 600, y: 400, w: 400, h: 100, rot: 90 }]);
    const keys = await page.evaluate(() => window.harness.preview.elementHitboxes.map((b) => b.key));
    expect(keys).toEqual(['screen-move-2']);
    await drag([800, 450], [-200, 450]);
    // Footprint 100 wide: its left edge stops at 0, so the centre is at 50 and x = 50 − 200.
    expect(await page.evaluate(() => window.harness.state.project.outputs[0]!.screens[0]!.x)).toBe(-150);
  });

  it('resizing towards its own corner stops at 16 × 16, past the output edge at the edge', async () => {
    await mapWith([{ id: 2, x: 300, y: 200, w: 400, h: 300 }]);
    await drag([695, 495], [100, 100]);
    expect(await page.evaluate(() => { const s = window.harness.state.project.outputs[0]!.screens[0]!; return [s.w, s.h]; })).toEqual([16, 16]);
    await frames();
    await drag([311, 211], [1915, 1075], 10);
    expect(await page.evaluate(() => { const s = window.harness.state.project.outputs[0]!.screens[0]!; return [s.w, s.h]; })).toEqual([1620, 880]);
  });

  it('a cancelled pointer ends the drag and saves what moved', async () => {
    await mapWith([{ id: 2, x: 100, y: 100, w: 400, h: 300 }]);
    const result = await page.evaluate(() => {
      const c = document.getElementById('preview')!;
      const r = c.getBoundingClientRect();
      const at = (x: number, y: number) => ({ clientX: r.left + x / 2, clientY: r.top + y / 2, pointerId: 1, bubbles: true, isPrimary: true });
      c.dispatchEvent(new PointerEvent('pointerdown', at(300, 250)));
      c.dispatchEvent(new PointerEvent('pointermove', at(700, 250)));
      c.dispatchEvent(new PointerEvent('pointercancel', at(700, 250)));
      c.dispatchEvent(new PointerEvent('pointermove', at(900, 250)));
      return { x: window.harness.state.project.outputs[0]!.screens[0]!.x, saves: window.harness.calls.save };
    });
    expect(result).toEqual({ x: 500, saves: 1 });
  });
});

describe('outputs on the project canvas', () => {
  beforeEach(async () => {
    await page.evaluate(() => {
      const h = window.harness;
      const first = h.state.project.outputs[0]!;
      h.state.project.outputs.push({ ...first, id: 2, name: 'OUTPUT 2', px: 2500, py: 0, screens: [] });
      h.open.mode = 'project';
    });
    await frames();
  });

  it('two presses within 400 ms open the output and the second does not move it', async () => {
    // Dispatched in one turn: under load a driven mouse waits for each frame, so its
    // presses can land further apart than a person's would.
    const result = await page.evaluate(() => {
      const c = document.getElementById('preview') as HTMLCanvasElement;
      const r = c.getBoundingClientRect();
      const at = (x: number) => ({ clientX: r.left + (x * r.width) / c.width, clientY: r.top + (500 * r.height) / c.height, pointerId: 1, bubbles: true });
      c.dispatchEvent(new PointerEvent('pointerdown', at(2600)));
      c.dispatchEvent(new PointerEvent('pointerup', at(2600)));
      c.dispatchEvent(new PointerEvent('pointerdown', at(2600)));
      c.dispatchEvent(new PointerEvent('pointermove', at(2400)));
      c.dispatchEvent(new PointerEvent('pointerup', at(2400)));
      return { opened: window.harness.calls.openOutput, px: window.harness.state.project.outputs[1]!.px, saves: window.harness.calls.save };
    });
    expect(result).toEqual({ opened: [2], px: 2500, saves: 1 });
  });

  it('two presses 500 ms apart start two drags; an output stops at px 0', async () => {
    const at = await client(2600, 500);
    await page.mouse.click(at.x, at.y);
    await page.waitForTimeout(500);
    await drag([2600, 500], [-3000, 500]);
    const result = await page.evaluate(() => ({
      opened: window.harness.calls.openOutput, px: window.harness.state.project.outputs[1]!.px,
      selected: window.harness.vars.selectedOutputId, rebuilt: window.harness.calls.renderOutputList,
    }));
    expect(result.opened).toEqual([]);
    expect(result.px).toBe(0);
    expect(result.selected).toBe(2);
    expect(result.rebuilt).toBeGreaterThanOrEqual(2); // the selection change and the release
  });
});

describe('card elements and overlays', () => {
  it('the motion bar moves only up and down', async () => {
    await frames();
    const box = await page.evaluate(() => window.harness.preview.elementHitboxes.find((b) => b.key === 'motion')!.bbox);
    const y = box[1] + box[3] / 2;
    await drag([300, y], [1500, 300]);
    const anchor = await page.evaluate(() => window.harness.state.layout.motion);
    expect(anchor!.x).toBe(0.5);
    expect(anchor!.y).toBeCloseTo(300 / 1080, 2);
  });

  it('pressing empty area deselects the overlay only', async () => {
    await page.evaluate(() => {
      const h = window.harness;
      Object.assign(h.state, { showColorBars: false, showRamp: false, showCounter: false, showMotion: false, showInfo: false, title: '' });
      h.state.overlays.push({ id: 5, type: 'text', text: 'HI', x: 0.5, y: 0.3, size: 0.05 });
      h.vars.selectedOverlayId = 5;
      h.vars.selectedSurfaceId = 9;
      h.vars.selectedOutputId = 1;
    });
    await frames();
    const at = await client(100, 1000);
    await page.mouse.click(at.x, at.y);
    expect(await page.evaluate(() => [window.harness.vars.selectedOverlayId, window.harness.vars.selectedSurfaceId, window.harness.vars.selectedOutputId]))
      .toEqual([null, 9, 1]);
  });

  it('an overlay follows the pointer and is selected by the press', async () => {
    await page.evaluate(() => {
      const h = window.harness;
      h.edit(() => { h.state.overlays.push({ id: 6, type: 'text', text: 'DRAG', x: 0.5, y: 0.3, size: 0.05 }); });
      h.calls.save = 0;
    });
    await frames();
    const saves = await drag([960, 324], [480, 810]);
    const o = await page.evaluate(() => ({ o: window.harness.state.overlays[0]!, sel: window.harness.vars.selectedOverlayId, saves: window.harness.calls.save }));
    expect(saves).toBe(0);
    expect([o.o.x, o.o.y, o.sel, o.saves]).toEqual([0.25, 0.75, 6, 1]);
  });
});

describe('window keys', () => {
  it('Space in the title field types a space; elsewhere it toggles play', async () => {
    await page.click('#title');
    await page.keyboard.type('A B');
    expect(await page.evaluate(() => [(document.getElementById('title') as HTMLInputElement).value, window.harness.vars.playing])).toEqual(['A B', false]);
    await page.evaluate(() => (document.activeElement as HTMLElement).blur());
    await page.keyboard.press('Space');
    expect(await page.evaluate(() => [window.harness.vars.playing, document.getElementById('playPause')!.textContent])).toEqual([true, 'Pause']);
  });

  it('Backspace in a text field never deletes an overlay; outside it deletes the selected one', async () => {
    await page.evaluate(() => {
      const h = window.harness;
      h.state.overlays.push({ id: 7, type: 'text', text: 'X', x: 0.5, y: 0.3, size: 0.05 });
      h.vars.selectedOverlayId = 7;
      h.lists.overlays();
    });
    await page.click('#overlayList textarea');
    await page.keyboard.press('Backspace');
    expect(await page.evaluate(() => window.harness.state.overlays.map((o) => o.text))).toEqual(['']);
    await page.evaluate(() => (document.activeElement as HTMLElement).blur());
    await page.keyboard.press('Backspace');
    expect(await page.evaluate(() => [window.harness.state.overlays.length, window.harness.vars.selectedOverlayId])).toEqual([0, null]);
  });
});

describe('transport', () => {
  it('scrubbing pauses and sets the time; the readout shows seconds and frames', async () => {
    await page.evaluate(() => { window.harness.vars.playing = true; });
    await page.evaluate(() => {
      const s = document.getElementById('scrub') as HTMLInputElement;
      s.value = '3.52';
      s.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await frames();
    expect(await page.evaluate(() => [window.harness.vars.playing, document.getElementById('playPause')!.textContent, document.getElementById('timeReadout')!.textContent]))
      .toEqual([false, 'Play', '03:13 / 10s']);
  });
});

describe('drawing while paused', () => {
  it('draws only when something changed, and then at once', async () => {
    const draws = async (change: string): Promise<number> => page.evaluate(async (code) => {
      const c = document.getElementById('preview') as HTMLCanvasElement;
      const g = c.getContext('2d')! as CanvasRenderingContext2D & { drawsSeen?: number };
      if (g.drawsSeen === undefined) {
        const fill = g.fillRect.bind(g);
        g.drawsSeen = 0;
        // Every drawing starts with the card's full-raster background fill.
        g.fillRect = (x, y, w, h) => { if (x === 0 && y === 0 && w === c.width && h === c.height) g.drawsSeen! += 1; fill(x, y, w, h); };
      }
      const before = g.drawsSeen;
      new Function('h', code)(window.harness);
      for (let i = 0; i < 4; i += 1) await new Promise((r) => requestAnimationFrame(r));
      return g.drawsSeen! - before;
    }, change);
    await draws('');
    expect(await draws('')).toBe(0);
    expect(await draws("h.edit(() => { h.state.title = 'CHANGED'; })")).toBe(1);
    expect(await draws("h.edit(() => { h.state.overlays.push({ id: 3, type: 'text', text: 'T', x: 0.5, y: 0.5 }); })")).toBe(1);
    expect(await draws('h.vars.playhead = 4.2')).toBe(1);
    expect(await draws('h.vars.playing = true')).toBeGreaterThanOrEqual(3);
  });
});

describe('the beep', () => {
  it('sounds at whole seconds while playing, through the wrap, and never while paused or exporting', async () => {
    await page.evaluate(() => {
      const h = window.harness;
      Object.assign(h.state, { syncFlash: true, duration: 2 });
      h.vars.playhead = 1.5;
      h.vars.playing = true;
    });
    await page.waitForFunction(() => window.harness.vars.playhead < 1 && window.harness.calls.beeps >= 2, undefined, { timeout: 10_000 });
    const quiet = async (setUp: string): Promise<number> => page.evaluate(async (code) => {
      new Function('h', code)(window.harness);
      const before = window.harness.calls.beeps;
      await new Promise((r) => setTimeout(r, 2500));
      return window.harness.calls.beeps - before;
    }, setUp);
    expect(await quiet('h.vars.playing = false')).toBe(0);
    expect(await quiet('h.vars.playing = true; h.open.exporting = true')).toBe(0);
  });
});
