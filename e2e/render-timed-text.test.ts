import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// Pixels of the sync flash and of overlays in real Chromium, drawn straight
// through the renderer's modules on the blank 1920 × 1080 canvas page.

let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
  // Loaded from a string so the test runner does not rewrite the dynamic import.
  await page.evaluate(`Promise.all([
    import('/render/timed/syncFlash.ts'), import('/render/text/overlays.ts'), import('/render/card.ts'),
  ]).then(([flash, overlays, card]) => { window.renderModules = { ...flash, ...overlays, ...card }; })`);
});

/** The modules loaded above, as seen inside the page. */
type PageFunction = (...args: unknown[]) => unknown;
type PageModules = { drawSyncFlash: PageFunction; drawOverlays: PageFunction; makeCard: PageFunction };
declare global { interface Window { renderModules: PageModules } }

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

type Rgba = [number, number, number, number];

/** Per-row [min, max] of the red channel over the whole width, for rows [from, to). */
async function flashRows(t: number, from: number, to: number, fps = 25): Promise<Array<[number, number]>> {
  return page.evaluate(({ t, from, to, fps }) => {
    const { drawSyncFlash, makeCard } = window.renderModules;
    const canvas = document.getElementById('c') as HTMLCanvasElement;
    const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
    ctx.fillStyle = '#000000';
    ctx.fillRect(0, 0, 1920, 1080);
    drawSyncFlash(ctx, makeCard({ fps }), 1920, 1080, t);
    const data = ctx.getImageData(0, from, 1920, to - from).data;
    const rows: Array<[number, number]> = [];
    for (let y = 0; y < to - from; y++) {
      let min = 255, max = 0;
      for (let x = 0; x < 1920; x++) {
        const v = data[(y * 1920 + x) * 4]!;
        min = Math.min(min, v);
        max = Math.max(max, v);
      }
      rows.push([min, max]);
    }
    return rows;
  }, { t, from, to, fps });
}

/** Draws overlays (with `img` made from a solid colour where asked, as a canvas or an <img>) on black and samples points. */
async function drawOverlaysAndSample(overlays: Array<Record<string, unknown>>, points: Array<[number, number]>) {
  return page.evaluate(async ({ overlays, points }) => {
    const { drawOverlays, makeCard } = window.renderModules;
    const solidPicture = (colour: string) => {
      const picture = document.createElement('canvas');
      picture.width = 400;
      picture.height = 200;
      const pctx = picture.getContext('2d')!;
      pctx.fillStyle = colour;
      pctx.fillRect(0, 0, 400, 200);
      return picture;
    };
    for (const o of overlays) {
      if (typeof o.solid === 'string') o.img = solidPicture(o.solid);
      if (typeof o.thumbnailOf === 'string') {
        // A decoded <img> that is also shown in the page at another size (a list thumbnail).
        const img = new Image();
        img.src = solidPicture(o.thumbnailOf).toDataURL('image/png');
        await img.decode();
        img.style.width = '40px';
        img.style.height = '40px';
        document.body.append(img);
        o.img = img;
      }
    }
    const canvas = document.getElementById('c') as HTMLCanvasElement;
    const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
    ctx.fillStyle = '#000000';
    ctx.fillRect(0, 0, 1920, 1080);
    drawOverlays(ctx, makeCard({ overlays }), 1920, 1080, {}, '#00e08a');
    const pixels = points.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data));
    return { pixels, bboxes: overlays.map((o) => o._bbox as number[]) };
  }, { overlays, points }) as Promise<{ pixels: Rgba[]; bboxes: number[][] }>;
}

const near = (expected: Rgba, tolerance = 3) => expected.map((v) => expect.toSatisfy((x: number) => Math.abs(x - v) <= tolerance));

describe('sync flash', () => {
  it('fills rows 0–42 white across the whole width at t = 0 and leaves row 44 alone', async () => {
    const rows = await flashRows(0, 0, 46);
    expect(rows.slice(0, 43)).toEqual(Array(43).fill([255, 255]));
    // Row 43 is covered by 0.2 of a pixel: a faint uniform grey.
    expect(rows[43]![0]).toBe(rows[43]![1]);
    expect(rows[43]![0]).toBeGreaterThan(30);
    expect(rows[43]![0]).toBeLessThan(80);
    expect(rows.slice(44)).toEqual([[0, 0], [0, 0]]);
  });

  it.each([[0.04, 25], [0.5, 25], [61 / 60, 60]])('draws nothing at t = %d at %d fps', async (t, fps) => {
    expect(await flashRows(t, 0, 46, fps)).toEqual(Array(46).fill([0, 0]));
  });
});

describe('overlays', () => {
  // A text overlay whose letters share the colour of its box, so the drawn
  // shape is one solid white rectangle.
  const slab = { id: 1, type: 'text', x: 0.5, y: 0.5, text: 'WIDE SLAB', size: 0.08, color: '#ffffff', bgOn: true, bgColor: '#ffffff' };

  it('turns a box rotated 90° upright: tall where the unrotated one is wide', async () => {
    const upright = await drawOverlaysAndSample([{ ...slab }], []);
    const [x, y, w, h] = upright.bboxes[0]!;
    expect(w).toBeGreaterThan(2 * h);
    // Points along the long axis of the unrotated box, and the same distance along the other axis.
    const along = w / 2 - 6;
    const points: Array<[number, number]> = [[960, 540], [Math.round(960 - along), 540], [Math.round(960 + along), 540], [960, Math.round(540 - along)], [960, Math.round(540 + along)]];
    const flat = await drawOverlaysAndSample([{ ...slab }], points);
    const turned = await drawOverlaysAndSample([{ ...slab, rot: 90 }], points);
    const white: Rgba = [255, 255, 255, 255], black: Rgba = [0, 0, 0, 255];
    expect(flat.pixels).toEqual([white, white, white, black, black].map((c) => near(c)));
    expect(turned.pixels).toEqual([white, black, black, white, white].map((c) => near(c)));
    expect(turned.bboxes[0]).toEqual([960 - h / 2, 540 - w / 2, h, w].map((v) => expect.closeTo(v, 6)));
    expect([x + w / 2, y + h / 2]).toEqual([expect.closeTo(960, 6), expect.closeTo(540, 6)]);
  });

  it('draws an image overlay and its backing at the overlay opacity', async () => {
    // 400 × 200 red picture at scale 0.15: 288 × 144 centred at (960, 756), margin 17.28.
    const points: Array<[number, number]> = [[960, 756], [820, 690], [808, 756], [960, 678], [790, 756], [960, 660]];
    const { pixels, bboxes } = await drawOverlaysAndSample(
      [{ id: 2, type: 'image', x: 0.5, y: 0.7, scale: 0.15, opacity: 0.5, bgOn: true, bgColor: '#0000ff', solid: '#ff0000' }],
      points,
    );
    // The picture is composited at half strength over the half-strength backing.
    expect(pixels).toEqual([
      near([128, 0, 64, 255]), near([128, 0, 64, 255]),
      near([0, 0, 128, 255]), near([0, 0, 128, 255]),
      near([0, 0, 0, 255]), near([0, 0, 0, 255]),
    ]);
    expect(bboxes[0]).toEqual([816 - 17.28, 684 - 17.28, 288 + 34.56, 144 + 34.56].map((v) => expect.closeTo(v, 6)));
  });

  it('draws a picture shown elsewhere as a square thumbnail in its own proportions', async () => {
    // 288 × 144 centred at (960, 756): rows 684–828. Squared up it would reach rows 612–900.
    const points: Array<[number, number]> = [[960, 756], [960, 690], [960, 822], [960, 660], [960, 860]];
    const { pixels, bboxes } = await drawOverlaysAndSample([{ id: 3, type: 'image', x: 0.5, y: 0.7, scale: 0.15, thumbnailOf: '#ff0000' }], points);
    const red: Rgba = [255, 0, 0, 255], black: Rgba = [0, 0, 0, 255];
    expect(pixels).toEqual([red, red, red, black, black].map((c) => near(c)));
    expect(bboxes[0]).toEqual([816, 684, 288, 144].map((v) => expect.closeTo(v, 6)));
  });
});
