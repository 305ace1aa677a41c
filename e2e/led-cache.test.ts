import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// Frames of an LED card of many panels copy a kept drawing of its background
// and map: in real Chromium frames 0, 1 and 2 must be the very bytes of
// drawing them, on a card canvas and on an output whose unrotated surface
// shows the card, and a card changed after its layer was kept must show the
// change.

let session: BrowserSession;
let page: Page;

interface Outcome { differing: number[]; first: string; layers: number; }

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
  // Loaded from a string so the test runner does not rewrite the dynamic import.
  await page.evaluate(`Promise.all([import('/render/index.ts'), import('/project/index.ts')]).then(([r, p]) => {
    const frames = (size, draw, cached) => {
      const canvas = document.createElement('canvas');
      [canvas.width, canvas.height] = size;
      const ctx = canvas.getContext('2d');
      const previous = r.ledCache.fromPanels;
      if (!cached) r.ledCache.fromPanels = Infinity;
      try {
        return [0, 1, 2].map((frame) => {
          ctx.clearRect(0, 0, canvas.width, canvas.height);
          draw(ctx, frame / 25);
          return ctx.getImageData(0, 0, canvas.width, canvas.height).data;
        });
      } finally { r.ledCache.fromPanels = previous; }
    };
    const compare = (size, draw, warm) => {
      r.clearLedCache();
      if (warm) frames(size, warm, true);
      const drawn = frames(size, draw, false), copied = frames(size, draw, true);
      let first = null;
      const differing = drawn.map((a, k) => {
        const b = copied[k];
        let n = 0;
        for (let i = 0; i < a.length; i++) {
          if (a[i] === b[i]) continue;
          n += 1;
          first ??= [k, (i >> 2) % size[0], Math.floor((i >> 2) / size[0])];
        }
        return n;
      });
      return { differing, first: JSON.stringify(first), layers: r.ledCacheUse().layers };
    };
    const card = (fields) => r.makeCard({ pattern: 'led', ...fields });
    window.compareCard = (fields, warmFields) => compare([fields.width, fields.height],
      (ctx, t) => r.renderCard(ctx, card(fields), t),
      warmFields && ((ctx, t) => r.renderCard(ctx, card(warmFields), t)));
    window.compareMap = (output, screen) => {
      const record = { ...p.makeOutput(1, 'LED'), ...output, screens: [{ id: 2, label: 'A', ...screen, card: { ...p.defaultCard(), ...screen.card } }] };
      const state = { ...p.stateDefaults(), project: { outputs: [record] } };
      return compare([output.width, output.height], (ctx, t) => p.drawOutputMap(ctx, state, record, t));
    };
  })`);
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

const onePixel = { panelW: 1, panelH: 1, panelsX: 4096, panelsY: 4096 };

describe('LED layer kept between frames', () => {
  it.each<[string, Record<string, unknown>]>([
    ['one-pixel panels (drawn 8 px), with the counter, motion bar, info and border over them', { ...onePixel, width: 1024, height: 1024 }],
    ['9 × 13 px panels, the last ones cut by the card, every element and an animation', {
      panelW: 9, panelH: 13, panelsX: 200, panelsY: 80, width: 1201, height: 701,
      showSafe: true, showLevels: true, showPixelCheck: true, showFocusStars: true, animation: 'perimeter', title: 'LED WALL',
    }],
    ['custom colours on a custom background', {
      ...onePixel, width: 800, height: 640, bg: 'custom', bgColor: '#203040', fgColor: '#ffe000', accentColor: '#ff00aa', panelColorA: '#3070c0', panelColorB: '#102030',
    }],
  ])('%s: frames 0, 1, 2 copied are the bytes drawn', async (_name, fields) => {
    const outcome = await page.evaluate(([f]) => (window as unknown as { compareCard(f: unknown): Outcome }).compareCard(f), [fields]);
    expect(outcome.layers).toBe(1);
    expect(outcome.differing, `first difference (frame, x, y) ${outcome.first}`).toEqual([0, 0, 0]);
  });

  it.each<[string, Record<string, unknown>]>([
    ['panel colour', { panelColorA: '#3070c0' }],
    ['foreground colour', { fgColor: '#00ff00' }],
    ['panel size', { panelW: 9 }],
    ['background', { bg: 'grey' }],
  ])('a %s changed after the layer was kept shows the change', async (_name, change) => {
    const first = { ...onePixel, width: 640, height: 480 };
    const outcome = await page.evaluate(([f, w]) => (window as unknown as { compareCard(f: unknown, w: unknown): Outcome }).compareCard(f, w),
      [{ ...first, ...change }, first]);
    expect(outcome.layers).toBe(2);
    expect(outcome.differing, `first difference (frame, x, y) ${outcome.first}`).toEqual([0, 0, 0]);
  });

  it('an unrotated surface of an output: frames 0, 1, 2 copied are the bytes drawn', async () => {
    const outcome = await page.evaluate(([o, s]) => (window as unknown as { compareMap(o: unknown, s: unknown): Outcome }).compareMap(o, s),
      [{ width: 1280, height: 720 }, { x: 37, y: 23, w: 1100, h: 650, card: { pattern: 'led', ...onePixel } }]);
    expect(outcome.layers).toBe(1);
    expect(outcome.differing, `first difference (frame, x, y) ${outcome.first}`).toEqual([0, 0, 0]);
  });
});
