import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import type { Overlay } from '../frontend/render/index';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// Pixels of the output map and project canvas in real Chromium: a rotated
// surface's card lands rotated and clipped to its rectangle, and the gallery
// page of a two-output project draws without errors.

let session: BrowserSession;
let page: Page;

type Rgb = [number, number, number];

declare global {
  interface Window {
    project: typeof import('../frontend/project/index');
    coverage: typeof import('../frontend/project/coverage');
  }
}

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
  // Loaded from a string so the test runner does not rewrite the dynamic import.
  await page.evaluate(`Promise.all([import('/project/index.ts'), import('/project/coverage.ts')])
    .then(([m, c]) => { window.project = m; window.coverage = c; })`);
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

function expectColours(actual: Rgb[], expected: Array<Rgb | 'dark'>, tolerance = 2) {
  expect(actual).toHaveLength(expected.length);
  actual.forEach((px, i) => {
    const want = expected[i]!;
    if (want === 'dark') {
      // Black ground under a faint white hatch, never the card's colours.
      expect(Math.max(...px), `pixel ${i} ${px}`).toBeLessThan(40);
      return;
    }
    px.forEach((v, c) => expect(Math.abs(v - want[c]!), `pixel ${i} ${px} vs ${want}`).toBeLessThanOrEqual(tolerance));
  });
}

describe('output map in Chromium', () => {
  // A 200 × 100 red card at (100, 150) on a 400 × 400 output, rotated 90°
  // clockwise about (200, 200): it now covers x 150–250, y 100–300. A green
  // box centred on the card's right edge runs half outside the card.
  const bare = {
    bg: 'custom', bgColor: '#ff0000', showGrid: false, showCircles: false, showColorBars: false, showRamp: false,
    showCounter: false, showMotion: false, showBorder: false, showInfo: false,
    overlays: [{ id: 1, type: 'text', x: 1, y: 0.4, text: 'MMMM', size: 0.3, color: '#00ff00', bgOn: true, bgColor: '#00ff00' }],
  };

  it('draws a rotated surface\'s card rotated and clipped to its rectangle', async () => {
    const { pixels, overlayRight } = await page.evaluate((card) => {
      const m = window.project;
      const canvas = document.createElement('canvas');
      canvas.width = 400;
      canvas.height = 400;
      const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
      const state = m.normalizeState({
        project: { outputs: [{ id: 1, name: 'T', width: 400, height: 400, screens: [
          { id: 2, label: 'S', x: 100, y: 150, w: 200, h: 100, rot: 90, color: '#0000ff', card },
        ] }] },
      });
      const output = state.project.outputs[0]!;
      m.drawOutputMap(ctx, state, output, 0, {});
      const at = (x: number, y: number) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
      const bbox = output.screens[0]!.card.overlays[0]!._bbox!;
      return {
        // Card point (u, v) is drawn at (250 − v, 100 + u).
        pixels: [
          at(200, 130), // u 30, v 50: inside the rotated card
          at(220, 120), // u 20, v 30
          at(120, 200), // inside the unrotated rectangle only
          at(280, 200), // likewise, on the other side
          at(210, 290), // u 190, v 40: the green box inside the card
          at(210, 315), // u 215, v 40: the green box past the card's edge
          at(151, 200), // v 99: the surface's blue frame
        ],
        overlayRight: bbox[0] + bbox[2],
      };
    }, bare);
    // The box really extends past the card, so only the clip keeps it off the map.
    expect(overlayRight).toBeGreaterThan(230);
    expectColours(pixels as Rgb[], [
      [255, 0, 0], [255, 0, 0], 'dark', 'dark', [0, 255, 0], 'dark', [0, 0, 255],
    ]);
  });

  it('paints every pixel itself where the cards tile the output, so no ground is needed', async () => {
    const differing = await page.evaluate(() => {
      const m = window.project;
      const state = m.normalizeState({ project: { outputs: [{ id: 1, width: 641, height: 361 }] } });
      const output = state.project.outputs[0]!;
      m.addSurface(output);
      m.addSurface(output)!.card.pattern = 'led';
      const draw = (junk: boolean) => {
        const canvas = document.createElement('canvas');
        canvas.width = 641;
        canvas.height = 361;
        const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
        if (junk) {
          ctx.fillStyle = '#ff00ff';
          ctx.fillRect(0, 0, 641, 361);
        }
        m.drawOutputMap(ctx, state, output, 1, {});
        return ctx.getImageData(0, 0, 641, 361).data;
      };
      const [clean, overJunk] = [draw(false), draw(true)];
      let count = 0;
      for (let i = 0; i < clean.length; i += 1) if (clean[i] !== overJunk[i]) count += 1;
      return count;
    });
    expect(differing).toBe(0);
  });

  // Leaving out a hidden ground must not change a single byte of the picture,
  // whatever the caller's transform and opacity: each drawing is compared with
  // the one that always paints its grounds, both over leftover junk.
  type Caller = { scale?: number; offset?: number; alpha?: number };
  it.each<[string, 'map' | 'canvas', Caller]>([
    ['a tiled map', 'map', {}],
    ['a tiled map, scaled down by its caller', 'map', { scale: 0.37 }],
    ['a tiled map at a half-pixel offset', 'map', { offset: 0.5 }],
    ['a tiled map drawn half transparent', 'map', { alpha: 0.5 }],
    ['tiled outputs tiling the canvas', 'canvas', {}],
    ['tiled outputs, scaled down by the caller', 'canvas', { scale: 0.6 }],
  ])('draws %s exactly as with its grounds painted', async (_name, kind, caller) => {
    const differing = await page.evaluate(({ kind, caller }) => {
      const m = window.project;
      const card = (extra: object) => ({ title: 'EDGE', overlays: [{ id: 1, type: 'text', x: 0.97, y: 0.5, text: 'WIDE', size: 0.2, color: '#00ff00', bgOn: true, bgColor: '#ff00ff' }], ...extra });
      const tiled = (id: number, px: number) => ({
        id, name: `O${id}`, width: 401, height: 361, px, py: 0, animation: 'swipe', animColor: '#00e08a',
        screens: [
          { id: 10 * id, label: 'A', x: 0, y: 0, w: 200, h: 361, color: '#00e08a', card: card({ animation: 'bounce', bg: 'grey' }) },
          { id: 10 * id + 1, label: 'B', x: 200, y: 0, w: 201, h: 180, color: '#ff5a5a', card: card({ pattern: 'led', panelW: 40 }) },
          { id: 10 * id + 2, label: 'C', x: 200, y: 180, w: 201, h: 181, color: '#ffcc00', card: card({ syncFlash: true, bg: 'custom', bgColor: '#203040' }) },
        ],
      });
      const state = m.normalizeState({ project: { outputs: kind === 'map' ? [tiled(1, 0)] : [tiled(1, 0), tiled(2, 401)] } });
      const [width, height] = kind === 'map' ? [401, 361] : m.projectCanvasSize(state);
      const draw = () => {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
        ctx.fillStyle = '#ff00ff';
        ctx.fillRect(0, 0, width, height);
        ctx.translate(caller.offset ?? 0, caller.offset ?? 0);
        ctx.scale(caller.scale ?? 1, caller.scale ?? 1);
        ctx.globalAlpha = caller.alpha ?? 1;
        if (kind === 'map') m.drawOutputMap(ctx, state, state.project.outputs[0]!, 0.02, {});
        else m.drawProjectCanvas(ctx, state, 0.02, {});
        return ctx.getImageData(0, 0, width, height).data;
      };
      // The fixture really is one whose grounds are left out.
      const c = window.coverage;
      if (!c.cardsCoverOutput(state.project.outputs[0]!, 401, 361) || (kind === 'canvas' && !c.outputsCoverCanvas(state, 802, 361))) throw new Error('a ground would show');
      const drawn = draw();
      window.coverage.groundSkipping.enabled = false;
      const reference = draw();
      window.coverage.groundSkipping.enabled = true;
      let count = 0;
      for (let i = 0; i < drawn.length; i += 1) if (drawn[i] !== reference[i]) count += 1;
      return count;
    }, { kind, caller });
    expect(differing).toBe(0);
  });

  it('draws the project canvas with outputs at their positions and the selected frame dashed', async () => {
    const pixels = await page.evaluate(() => {
      const m = window.project;
      const state = m.normalizeState({
        project: { outputs: [
          { id: 1, name: 'A', width: 320, height: 240, px: 0, py: 0 },
          { id: 2, name: 'B', width: 320, height: 240, px: 320, py: 120 },
        ] },
      });
      const [width, height] = m.projectCanvasSize(state);
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
      m.drawProjectCanvas(ctx, state, 0, { selectedOutputId: 2 });
      const at = (x: number, y: number) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
      const column = (x: number, y0: number) => Array.from({ length: 120 }, (_, i) => ctx.getImageData(x, y0 + i, 1, 1).data[0]!);
      return {
        size: [width, height], canvasGround: at(600, 20), tab: at(2, 2),
        // Along the right edge of the selected output and the left edge of the other.
        dashed: column(639, 130), solid: column(1, 20),
      };
    });
    expect(pixels.size).toEqual([640, 360]);
    expectColours([pixels.canvasGround, pixels.tab] as Rgb[], [[0x13, 0x13, 0x13], [255, 255, 255]]);
    expect(Math.min(...pixels.solid)).toBeGreaterThan(100);
    // White dashes of 10 on, 7 off: about 10/17 of the edge lit, in runs.
    const lit = pixels.dashed.map((v) => v > 200);
    const runs = lit.filter((on, i) => on && !lit[i - 1]).length;
    expect(lit.filter(Boolean).length).toBeGreaterThan(60);
    expect(lit.filter(Boolean).length).toBeLessThan(80);
    expect(runs).toBeGreaterThanOrEqual(6);
  });
});

describe('image overlays in Chromium', () => {
  it('decodes a picture\'s data URL into img and leaves a broken one undrawn', async () => {
    const result = await page.evaluate(async () => {
      const m = window.project;
      const source = document.createElement('canvas');
      source.width = 40;
      source.height = 20;
      const sctx = source.getContext('2d')!;
      sctx.fillStyle = '#ff0000';
      sctx.fillRect(0, 0, 40, 20);
      const good: Overlay = { id: 1, type: 'image', x: 0.5, y: 0.5, scale: 0.5, dataURL: source.toDataURL('image/png') };
      const broken: Overlay = { id: 2, type: 'image', x: 0.5, y: 0.5, scale: 0.5, dataURL: 'data:image/png;base64,AAAA' };
      await m.decodeOverlayImages([good, broken]);
      return { size: good.img ? [good.img.width, good.img.height] : null, broken: 'img' in broken };
    });
    expect(result).toEqual({ size: [40, 20], broken: false });
  });
});

describe('project gallery page', () => {
  it('draws two output maps and the project canvas without errors', async () => {
    const gallery = await openPage(session, '/gallery/project.html', { width: 1600, height: 1100 });
    await gallery.waitForSelector('body[data-ready="true"]');
    expect(errorsOf(gallery)).toEqual([]);
    const sizes = await gallery.evaluate(() => Array.from(document.querySelectorAll('canvas'), (c) => [c.width, c.height]));
    expect(sizes).toEqual([[1920, 1080], [1920, 1080], [3840, 1080]]);
    mkdirSync('e2e/screenshots', { recursive: true });
    await gallery.screenshot({ path: 'e2e/screenshots/project-gallery.png', fullPage: true });
    await gallery.close();
  });
});
