import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// Pixels of whole cards drawn through renderCard in real Chromium: the
// full-field bars, the LED map's marks and a card inside a caller's
// transform and clip.

let session: BrowserSession;
let page: Page;

type Rgb = [number, number, number];

declare global {
  interface Window {
    render: typeof import('../frontend/render/index');
    /** Draws the card on a fresh canvas of its size and returns it. */
    drawCard(fields: Record<string, unknown>, time?: number): HTMLCanvasElement;
  }
}

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
  // Loaded from a string so the test runner does not rewrite the dynamic import.
  await page.evaluate(`import('/render/index.ts').then((m) => {
    window.render = m;
    window.drawCard = (fields, time = 0) => {
      const card = m.makeCard(fields);
      const canvas = document.createElement('canvas');
      canvas.width = card.width;
      canvas.height = card.height;
      const ctx = canvas.getContext('2d', { willReadFrequently: true });
      m.renderCard(ctx, card, time, {});
      return canvas;
    };
  })`);
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session.close();
});

/** Every element that could be drawn over a full-field pattern switched off. */
const bare = { showBorder: false, showMotion: false, showCounter: false, showInfo: false };

async function sample(fields: Record<string, unknown>, points: Array<[number, number]>): Promise<Rgb[]> {
  return page.evaluate(({ fields, points }) => {
    const ctx = window.drawCard(fields).getContext('2d')!;
    return points.map(([x, y]) => {
      const d = ctx.getImageData(x, y, 1, 1).data;
      return [d[0]!, d[1]!, d[2]!] as [number, number, number];
    });
  }, { fields, points });
}

function expectColours(actual: Rgb[], expected: Rgb[], tolerance = 1) {
  expect(actual).toHaveLength(expected.length);
  actual.forEach((px, i) => {
    px.forEach((v, ch) => expect(Math.abs(v - expected[i]![ch]!), `point ${i}: ${px} vs ${expected[i]}`).toBeLessThanOrEqual(tolerance));
  });
}

const smpteMain: Rgb[] = [[191, 191, 191], [191, 191, 0], [0, 191, 191], [0, 191, 0], [191, 0, 191], [191, 0, 0], [0, 0, 191]];
const smpteMiddle: Rgb[] = [[0, 0, 191], [0, 0, 0], [191, 0, 191], [0, 0, 0], [0, 191, 191], [0, 0, 0], [191, 191, 191]];
const smpteBottom: Array<[Rgb, number]> = [
  [[0, 33, 76], 5 / 4], [[255, 255, 255], 5 / 4], [[50, 0, 106], 5 / 4], [[0, 0, 0], 5 / 4],
  [[0, 0, 0], 1 / 3], [[5, 5, 5], 1 / 3], [[10, 10, 10], 1 / 3], [[0, 0, 0], 1],
];
const ebu: Rgb[] = [[255, 255, 255], [255, 255, 0], [0, 255, 255], [0, 255, 0], [255, 0, 255], [255, 0, 0], [0, 0, 255], [0, 0, 0]];

// 1407 = 7 × 201: SMPTE bars of whole pixels, EBU bars of 175.875.
const sizes: Array<[number, number]> = [[1920, 1080], [1407, 792]];

describe('full-field bars', () => {
  it.each(sizes)('SMPTE colours inside every bar and segment at %i × %i', async (W, H) => {
    const b = W / 7;
    const points: Array<[number, number]> = [];
    const expected: Rgb[] = [];
    for (let k = 0; k < 7; k++) {
      for (const x of [Math.ceil(k * b) + 1, Math.floor((k + 1) * b) - 2]) {
        points.push([x, 2], [x, Math.floor(0.67 * H) - 2]);
        expected.push(smpteMain[k]!, smpteMain[k]!);
        points.push([x, Math.ceil(0.67 * H) + 1], [x, Math.floor(0.75 * H) - 2]);
        expected.push(smpteMiddle[k]!, smpteMiddle[k]!);
      }
    }
    let x = 0;
    for (const [colour, factor] of smpteBottom) {
      const w = factor * b;
      for (const px of [Math.ceil(x) + 1, Math.floor(x + w) - 2]) {
        points.push([px, Math.ceil(0.75 * H) + 1], [px, H - 1]);
        expected.push(colour, colour);
      }
      x += w;
    }
    expectColours(await sample({ width: W, height: H, pattern: 'smpte', ...bare }, points), expected);
  });

  it.each(sizes)('EBU colours inside every bar at %i × %i', async (W, H) => {
    const b = W / 8;
    const points: Array<[number, number]> = [];
    const expected: Rgb[] = [];
    for (let k = 0; k < 8; k++) {
      for (const x of [Math.ceil(k * b) + 1, Math.floor((k + 1) * b) - 2]) {
        for (const y of [0, H >> 1, H - 1]) {
          points.push([x, y]);
          expected.push(ebu[k]!);
        }
      }
    }
    expectColours(await sample({ width: W, height: H, pattern: 'ebu', ...bare }, points), expected);
  });

  it.each([
    ['smpte', 1920, 1080], ['smpte', 1407, 792], ['smpte', 1001, 333],
    ['ebu', 1920, 1080], ['ebu', 1407, 792], ['ebu', 1001, 333], ['ebu', 1366, 768],
  ])('%s at %i × %i lets no background through anywhere', async (pattern, W, H) => {
    // Drawn on a black and on a white background: any pixel where the two
    // differ shows background, i.e. a seam between bars or an uncovered edge.
    const differing = await page.evaluate(({ pattern, W, H, bare }) => {
      const pixels = ['#000000', '#ffffff'].map((bgColor) => {
        const canvas = window.drawCard({ width: W, height: H, pattern, bg: 'custom', bgColor, ...bare });
        return canvas.getContext('2d')!.getImageData(0, 0, W, H).data;
      });
      const found: Array<[number, number]> = [];
      for (let i = 0; i < pixels[0]!.length && found.length < 5; i += 4) {
        if (pixels[0]![i] !== pixels[1]![i] || pixels[0]![i + 1] !== pixels[1]![i + 1] || pixels[0]![i + 2] !== pixels[1]![i + 2]) {
          found.push([(i / 4) % W, Math.floor(i / 4 / W)]);
        }
      }
      return found;
    }, { pattern, W, H, bare });
    expect(differing).toEqual([]);
  });

  it.each([[1920, 1080], [1366, 768]])(
    'SMPTE %i × %i: the pixel row where rows 1 and 2 meet blends only the two bars above each other', async (W, H) => {
      // Row 1 ends inside pixel row floor(0.67·H); each pixel there beside a
      // bar boundary must be row 1's bar over row 2's bar by their coverage,
      // with nothing of the neighbouring bar running on under them.
      const b = W / 7, y = Math.floor(0.67 * H), upper = 0.67 * H - y;
      const points: Array<[number, number]> = [];
      const expected: Rgb[] = [];
      for (let k = 0; k < 7; k++) {
        const columns = [Math.ceil(k * b), Math.ceil(k * b) + 1, Math.floor((k + 1) * b) - 2, Math.floor((k + 1) * b) - 1];
        for (const x of k === 0 ? columns.slice(2) : k === 6 ? columns.slice(0, 2) : columns) {
          points.push([x, y]);
          expected.push(smpteMain[k]!.map((v, ch) => Math.round(upper * v + (1 - upper) * smpteMiddle[k]![ch]!)) as Rgb);
        }
      }
      expectColours(await sample({ width: W, height: H, pattern: 'smpte', ...bare }, points), expected, 2);
    });

  it.each<['smpte' | 'ebu', number]>([
    ['smpte', 0.3], ['smpte', Math.PI / 4], ['ebu', 0.3], ['ebu', 1],
  ])('%s on a surface rotated by %f rad lets no background through between bars', async (pattern, angle) => {
    // As an output map draws a rotated surface: rotated about its centre and
    // clipped to the card. Pixels within 3 card pixels of the card's outline
    // are left out: there the outside shows by design.
    const differing = await page.evaluate(({ pattern, angle, bare }) => {
      const W = 1000, H = 600, side = 1400;
      const m = window.render;
      const pixels = ['#000000', '#ffffff'].map((bgColor) => {
        const canvas = document.createElement('canvas');
        canvas.width = side;
        canvas.height = side;
        const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
        ctx.translate(side / 2, side / 2);
        ctx.rotate(angle);
        ctx.translate(-W / 2, -H / 2);
        ctx.beginPath();
        ctx.rect(0, 0, W, H);
        ctx.clip();
        m.renderCard(ctx, m.makeCard({ width: W, height: H, pattern, bg: 'custom', bgColor, ...bare }), 0, {});
        return ctx.getImageData(0, 0, side, side).data;
      });
      const cos = Math.cos(angle), sin = Math.sin(angle);
      const found: Array<[number, number]> = [];
      for (let py = 0; py < side && found.length < 5; py++) {
        for (let px = 0; px < side && found.length < 5; px++) {
          const dx = px + 0.5 - side / 2, dy = py + 0.5 - side / 2;
          const x = dx * cos + dy * sin + W / 2, y = -dx * sin + dy * cos + H / 2;
          if (x < 3 || x > W - 3 || y < 3 || y > H - 3) continue;
          const i = (py * side + px) * 4;
          if ([0, 1, 2].some((c) => pixels[0]![i + c] !== pixels[1]![i + c])) found.push([px, py]);
        }
      }
      return found;
    }, { pattern, angle, bare });
    expect(differing).toEqual([]);
  });
});

describe('LED panel map', () => {
  const accent: Rgb = [0, 224, 138];
  const white: Rgb = [255, 255, 255];
  // fg (alpha 0.7) over each panel colour.
  const frameOnA: Rgb = [182, 182, 182];
  const frameOnB: Rgb = [188, 188, 188];

  it('marks every panel corner with 2 × 2 accent pixels and frames panels and map', async () => {
    const points: Array<[number, number]> = [];
    const expected: Rgb[] = [];
    const add = (x: number, y: number, c: Rgb) => { points.push([x, y]); expected.push(c); };
    // Inner panels: (c, r) = (1, 1) is colour A, (2, 1) is colour B, (14, 7) the last.
    for (const [c, r] of [[1, 1], [2, 1], [7, 4], [14, 7]] as const) {
      const x = c * 128, y = r * 128;
      for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1], [126, 0], [127, 1], [0, 126], [1, 127], [126, 126], [127, 127]]) {
        // The map's own frame covers the outermost row and column.
        const onMapFrame = x + dx === 1919 || y + dy === 1023;
        add(x + dx, y + dy, onMapFrame ? white : accent);
      }
      const odd = (c + r) % 2 === 1;
      add(x + 2, y, odd ? frameOnB : frameOnA);
      add(x, y + 60, odd ? frameOnB : frameOnA);
      add(x + 100, y + 110, odd ? [33, 33, 33] : [13, 13, 13]);
    }
    // The map's frame is solid fg over the corner squares and panel frames.
    add(0, 0, white); add(1, 1, accent); add(0, 500, white); add(1919, 500, white); add(700, 1023, white); add(700, 0, white);
    // Below the 1024-pixel map the background shows.
    add(700, 1024, [0, 0, 0]); add(5, 1079, [0, 0, 0]);
    expectColours(await sample({ width: 1920, height: 1080, pattern: 'led', ...bare }, points), expected, 2);
  });
});

describe('caller state', () => {
  it('is unchanged after a card drawn inside a translated, clipped caller, which still clips', async () => {
    const result = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 800;
      canvas.height = 600;
      const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
      ctx.fillStyle = '#204060';
      ctx.fillRect(0, 0, 800, 600);
      ctx.save();
      ctx.translate(100, 50);
      ctx.beginPath();
      ctx.rect(0, 0, 320, 180);
      ctx.clip();
      ctx.fillStyle = '#ff0000';
      ctx.strokeStyle = '#00ff00';
      ctx.lineWidth = 5;
      ctx.font = '700 13px serif';
      ctx.textAlign = 'right';
      ctx.textBaseline = 'bottom';
      ctx.setLineDash([4, 2]);
      ctx.imageSmoothingEnabled = false;
      const state = () => JSON.stringify({
        t: ctx.getTransform().toJSON(), f: ctx.fillStyle, s: ctx.strokeStyle, w: ctx.lineWidth, font: ctx.font,
        a: ctx.textAlign, b: ctx.textBaseline, g: ctx.globalAlpha, d: ctx.getLineDash(), i: ctx.imageSmoothingEnabled,
      });
      const before = state();
      const m = window.render;
      m.renderCard(ctx, m.makeCard({
        width: 640, height: 360, showSafe: true, showPixelCheck: true, showLevels: true, showFocusStars: true,
        syncFlash: true, title: 'TITLE', animation: 'swipe',
        overlays: [{ id: 1, type: 'text', x: 0.5, y: 0.5, text: 'HI', size: 0.1, color: '#ffffff', rot: 45, opacity: 0.5 }],
      }), 0, { showSelection: true, selectedId: 1 });
      const after = state();
      // The caller's clip is still in force: a fill of the whole canvas lands only inside it.
      ctx.fillRect(-100, -50, 800, 600);
      const px = (x: number, y: number) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
      const inside = px(300, 200);
      ctx.restore();
      return { before, after, inside, outsideRight: px(500, 100), outsideBelow: px(200, 300) };
    });
    expect(result.after).toBe(result.before);
    expect(result.inside).toEqual([255, 0, 0]);
    // The card (640 × 360) reaches past the clip, yet nothing outside it was drawn.
    expect(result.outsideRight).toEqual([32, 64, 96]);
    expect(result.outsideBelow).toEqual([32, 64, 96]);
  });
});
