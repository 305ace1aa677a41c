import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// The LED map's panel fills and corner pixels drawn in stripes across the
// panels must give the very bytes of the panel-by-panel drawing, in real
// Chromium: small, odd and non-square panels, a last panel cut by the card's
// edge, the canvas showing a part far from the origin, a caller's clip.
// Where pixels would be painted in part the map is drawn panel by panel (no
// stripes) and still matches.

let session: BrowserSession;
let page: Page;

interface Case {
  /** Card fields (pattern "led" added). */
  card: Record<string, unknown>;
  canvas: [number, number];
  /** Caller's transform and state before renderCard. */
  translate?: [number, number];
  scale?: number;
  clip?: [number, number, number, number];
  alpha?: number;
  /** Told to renderCard: the clip has an edge off the pixel grid. */
  clipCutsPixels?: boolean;
}

interface Outcome { differing: number; first: string; bytes: number; evenOddFills: number; }

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
  // Loaded from a string so the test runner does not rewrite the dynamic import.
  await page.evaluate(`import('/render/index.ts').then((m) => {
    const draw = (c, fromPanels) => {
      const canvas = document.createElement('canvas');
      [canvas.width, canvas.height] = c.canvas;
      const ctx = canvas.getContext('2d');
      let evenOddFills = 0;
      const fill = ctx.fill;
      ctx.fill = function (...args) { if (args[0] === 'evenodd') evenOddFills += 1; return fill.apply(this, args); };
      if (c.translate) ctx.translate(...c.translate);
      if (c.scale) ctx.scale(c.scale, c.scale);
      if (c.clip) { ctx.beginPath(); ctx.rect(...c.clip); ctx.clip(); }
      if (c.alpha !== undefined) ctx.globalAlpha = c.alpha;
      const previous = m.ledStripes.fromPanels;
      m.ledStripes.fromPanels = fromPanels;
      try { m.renderCard(ctx, m.makeCard({ pattern: 'led', ...c.card }), 0, { clipCutsPixels: c.clipCutsPixels }); } finally { m.ledStripes.fromPanels = previous; }
      return { bytes: ctx.getImageData(0, 0, canvas.width, canvas.height).data, evenOddFills };
    };
    window.compareLed = (c) => {
      const panels = draw(c, Infinity), stripes = draw(c, 0);
      // The first differing pixel (x, y, panel-by-panel RGBA, striped RGBA) and how many differ.
      let first = null, differing = 0;
      for (let i = 0; i < panels.bytes.length; i += 4) {
        const a = panels.bytes.subarray(i, i + 4), b = stripes.bytes.subarray(i, i + 4);
        if (a.every((v, k) => v === b[k])) continue;
        differing += 1;
        first ??= [(i / 4) % c.canvas[0], Math.floor(i / 4 / c.canvas[0]), [...a], [...b]];
      }
      return { differing, first: JSON.stringify(first), bytes: panels.bytes.length, evenOddFills: stripes.evenOddFills };
    };
  })`);
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

/** Everything else a full-field card can draw over the map, off, so the map's pixels are compared. */
const bare = { showBorder: false, showMotion: false, showCounter: false, showInfo: false };
const led = (panelW: number, panelH: number, panelsX: number, panelsY: number, width: number, height: number, extra = {}) =>
  ({ panelW, panelH, panelsX, panelsY, width, height, ...bare, ...extra });

const striped: Array<[string, Case]> = [
  ['one-pixel panels (drawn 8 px), last column and row cut by the card', { card: led(1, 1, 4096, 4096, 203, 117), canvas: [203, 117] }],
  ['2 × 3 px panels (8 px) with the whole card drawn over them', { card: led(2, 3, 40, 40, 160, 96, { showBorder: true, showCounter: true, showInfo: true, showSafe: true }), canvas: [160, 96] }],
  ['9 px panels', { card: led(9, 9, 30, 30, 250, 250), canvas: [250, 250] }],
  ['8 × 13 px panels', { card: led(8, 13, 40, 20, 300, 200), canvas: [300, 200] }],
  ['13 × 8 px panels, the map ending inside the card', { card: led(13, 8, 17, 19, 260, 180), canvas: [260, 180] }],
  ['17 × 11 px panels on a canvas larger than the card', { card: led(17, 11, 40, 40, 181, 97), canvas: [220, 130] }],
  ['33 × 21 px panels', { card: led(33, 21, 30, 30, 600, 400), canvas: [600, 400] }],
  ['10 px panels from 37, 53 on: the first panels cut by the canvas', { card: led(10, 10, 100, 80, 1000, 800), canvas: [160, 120], translate: [-37, -53] }],
  ['8 px panels 32 000 px right and 16 000 px down', { card: led(1, 1, 4096, 4096, 32768, 32768), canvas: [180, 150], translate: [-32005, -16003] }],
  ['11 px panels of a surface 150 × 91 px at 3, 5, clipped to it', { card: led(11, 11, 40, 40, 150, 91), canvas: [160, 100], translate: [3, 5], clip: [0, 0, 150, 91] }],
  ['8 px panels under a whole-pixel clip through corner pixels', { card: led(8, 8, 40, 40, 200, 120), canvas: [200, 120], clip: [0, 0, 79, 73] }],
  ['both panel colours the same, custom colours', { card: led(8, 9, 40, 40, 200, 160, { panelColorA: '#3070c0', panelColorB: '#3070c0', fgColor: '#ffe000', accentColor: '#ff00aa' }), canvas: [200, 160] }],
];

describe('LED map drawn in stripes', () => {
  it.each(striped)('%s: the same bytes as panel by panel', async (_name, c) => {
    const outcome = await page.evaluate((c) => (window as unknown as { compareLed(c: Case): Outcome }).compareLed(c), c);
    expect(outcome.bytes).toBe(c.canvas[0] * c.canvas[1] * 4);
    // The two even-odd fills of the chessboard show the stripes were drawn.
    expect(outcome.evenOddFills).toBe(2);
    expect(outcome.differing, `first difference ${outcome.first}`).toBe(0);
  });

  // Where a fill's pixels would be painted in part (anti-aliased edges,
  // translucency, a clip edge across pixels), platforms round differently
  // for different kinds of fill (WebKitGTK does under a clip edge at
  // 79.5 px, bench/render/led-host.sh), so the map keeps to its panels.
  it.each<[string, Case]>([
    ['scaled to a half', { card: led(8, 8, 100, 100, 400, 400), canvas: [200, 200], scale: 0.5 }],
    ['at a half-pixel offset', { card: led(8, 8, 100, 100, 400, 400), canvas: [200, 200], translate: [0.5, 0] }],
    ['at half opacity', { card: led(12, 12, 40, 40, 240, 180), canvas: [240, 180], alpha: 0.5 }],
    ['a surface 150.5 × 90.25 px, its clip edge across pixels', { card: led(11, 11, 40, 40, 150.5, 90.25), canvas: [160, 100], translate: [3, 5], clip: [0, 0, 150.5, 90.25], clipCutsPixels: true }],
  ])('%s: panel by panel, as before', async (_name, c) => {
    const outcome = await page.evaluate((c) => (window as unknown as { compareLed(c: Case): Outcome }).compareLed(c), c);
    expect(outcome).toMatchObject({ differing: 0, evenOddFills: 0 });
  });
});
