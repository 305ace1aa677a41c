// Pixels of the static card elements in real Chromium: the pixel-map patches'
// exact patterns wherever they sit, and solid regions of bars, ramp and level
// patches, crisp grid lines and focus-star sectors.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, writeFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

type Rect = [number, number, number, number];

interface Scene {
  W: number;
  H: number;
  /** Script body run in the page with `s` (the 2D context) and `e` (every element routine). */
  draw: string;
  /** Regions read back, each as RGBA bytes row by row. */
  read: Rect[];
  /** Also return the whole canvas as a PNG data URL. */
  png?: boolean;
  /** Device pixels per card pixel (the canvas is W·scale × H·scale); regions are in device pixels. */
  scale?: number;
}

const modules = ['grid', 'circles', 'focusStars', 'colorBars', 'ramp', 'pixelPatch', 'levelPatches', 'border', 'safeAreas'];

async function drawScene(page: Page, scene: Scene): Promise<{ regions: number[][]; png?: string }> {
  // A script string, so the test runner leaves the page's own dynamic imports alone.
  return page.evaluate(`(async () => {
    const e = Object.assign({}, ...(await Promise.all(${JSON.stringify(modules)}.map((m) => import('/render/elements/' + m + '.ts')))));
    const canvas = document.createElement('canvas');
    canvas.width = ${scene.W * (scene.scale ?? 1)};
    canvas.height = ${scene.H * (scene.scale ?? 1)};
    const s = canvas.getContext('2d');
    s.fillStyle = '#000000';
    s.fillRect(0, 0, canvas.width, canvas.height);
    s.scale(${scene.scale ?? 1}, ${scene.scale ?? 1});
    ${scene.draw}
    const regions = ${JSON.stringify(scene.read)}.map(([x, y, w, h]) => Array.from(s.getImageData(x, y, w, h).data));
    return { regions, png: ${scene.png ? 'canvas.toDataURL("image/png")' : 'undefined'} };
  })()`);
}

/** Pixel (x, y) of a region read as [x0, y0, w, h]: its RGBA values. */
function pixel(data: number[], w: number, x: number, y: number): number[] {
  const i = (y * w + x) * 4;
  return data.slice(i, i + 4);
}

let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session?.close();
});

// Each quadrant's pattern relative to its own top-left corner: 1 = white, 0 = black.
const quadrantPatterns: Array<[string, number, number, (x: number, y: number) => number]> = [
  ['checker1 (top-left)', 0, 0, (x, y) => ((x + y) % 2 === 0 ? 1 : 0)],
  ['vlines (top-right)', 1, 0, (x) => (x % 2 === 0 ? 1 : 0)],
  ['hlines (bottom-left)', 0, 1, (_x, y) => (y % 2 === 0 ? 1 : 0)],
  ['checker2 (bottom-right)', 1, 1, (x, y) => ((Math.floor(x / 2) + Math.floor(y / 2)) % 2 === 0 ? 1 : 0)],
];

describe('pixel-map patches in Chromium', () => {
  // Default anchors on 1920 × 1080 and 3840 × 2160, and dragged to odd, fractional places.
  // Default anchors on 1920 × 1080 and 3840 × 2160, dragged to odd, fractional places, and
  // drawn magnified (as a zoomed preview does): each card pixel stays one sharp block.
  const placements = [
    { W: 1920, H: 1080, scale: 1, key: 'pixelL', anchor: { x: 0.0421875, y: 0.5 }, box: [20, 480, 120] },
    { W: 1920, H: 1080, scale: 1, key: 'pixelR', anchor: { x: 1 - 0.0421875, y: 0.5 }, box: [1780, 480, 120] },
    { W: 1920, H: 1080, scale: 1, key: 'pixelL', anchor: { x: 0.3132, y: 0.4179 }, box: [540, 392, 120] },
    { W: 3840, H: 2160, scale: 1, key: 'pixelR', anchor: { x: 0.6105, y: 0.233 }, box: [2228, 384, 236] },
    { W: 640, H: 360, scale: 3, key: 'pixelL', anchor: { x: 0.0421875, y: 0.5 }, box: [8, 160, 40] },
  ];

  it.each(placements)('$key at $anchor.x, $anchor.y on $W × $H (×$scale) shows each quadrant exactly', async ({ W, H, scale, key, anchor, box }) => {
    const [x0, y0, S] = box as [number, number, number];
    const D = S * scale;
    const { regions: [data] } = await drawScene(page, {
      W, H, scale,
      draw: `e.drawPixelPatch(s, ${W}, ${H}, ${Math.min(W, H)}, '#ffffff', '${key}', ${JSON.stringify(anchor)});`,
      read: [[x0 * scale, y0 * scale, D, D]],
    });
    const q = S / 2;
    for (const [, qx, qy, expected] of quadrantPatterns) {
      const wrong: string[] = [];
      // The outline covers the patch's outer ring of card pixels; everything inside is pattern.
      for (let dy = 0; dy < q * scale; dy++) {
        for (let dx = 0; dx < q * scale; dx++) {
          const x = Math.floor(dx / scale), y = Math.floor(dy / scale);
          const px = qx * q + x, py = qy * q + y;
          if (px === 0 || py === 0 || px === S - 1 || py === S - 1) continue;
          const v = expected(x, y) * 255;
          const [r, g, b, a] = pixel(data!, D, qx * q * scale + dx, qy * q * scale + dy);
          if (r !== v || g !== v || b !== v || a !== 255) wrong.push(`(${px}, ${py}) = ${r},${g},${b}`);
        }
      }
      expect(wrong.slice(0, 5)).toEqual([]);
    }
    // The outline: fg at alpha 0.8 over the pattern, never background-dark.
    for (const [px, py] of [[0, 5], [5, 0], [S - 1, 7], [9, S - 1]] as const) {
      expect(pixel(data!, D, px * scale, py * scale)[0]).toBeGreaterThanOrEqual(200);
    }
  });
});

describe('solid regions in Chromium', () => {
  it('colour bars, ramp steps and gradient, and level patches at their stated values', async () => {
    const W = 1920, H = 1080, M = 1080;
    const { regions } = await drawScene(page, {
      W, H,
      draw: `
        e.drawColorBars(s, ${W}, ${H}, '#ffffff', { x: 0.5, y: 0.18 });
        e.drawRamp(s, ${W}, ${H}, '#ffffff', { x: 0.5, y: 0.7875 });
        e.drawLevelPatches(s, ${W}, ${H}, ${M}, '#ffffff', 'levelsL', ['#000000', '#050505', '#0a0a0a'], 'BLACK 0 / 2 / 4%', { x: 0.095625, y: 0.915 });
        e.drawLevelPatches(s, ${W}, ${H}, ${M}, '#ffffff', 'levelsR', ['#ffffff', '#fafafa', '#f2f2f2'], 'WHITE 100 / 98 / 95%', { x: 0.904375, y: 0.915 });`,
      // Rows through the middle of the bars, the ramp steps, the gradient and the level patches.
      read: [[0, 194, W, 1], [0, 831, W, 1], [0, 877, W, 1], [0, 988, W, 1]],
    });
    const [bars, steps, gradient, levels] = regions as [number[], number[], number[], number[]];
    const rgbAt = (row: number[], x: number) => pixel(row, W, Math.floor(x), 0).slice(0, 3);

    const ebu = [[255, 255, 255], [255, 255, 0], [0, 255, 255], [0, 255, 0], [255, 0, 255], [255, 0, 0], [0, 0, 255], [0, 0, 0]];
    expect(ebu.map((_, k) => rgbAt(bars, 268.8 + (k + 0.5) * 172.8))).toEqual(ebu);

    expect(Array.from({ length: 16 }, (_, k) => rgbAt(steps, 268.8 + (k + 0.5) * 86.4))).toEqual(
      Array.from({ length: 16 }, (_, k) => [17 * k, 17 * k, 17 * k]),
    );

    // The continuous ramp runs from black at the left edge to white at the right, evenly.
    const grey = (x: number) => rgbAt(gradient, x)[0]!;
    expect(grey(272)).toBeLessThanOrEqual(3);
    expect(grey(1647)).toBeGreaterThanOrEqual(252);
    for (const f of [0.25, 0.5, 0.75]) expect(Math.abs(grey(268.8 + f * 1382.4) - 255 * f)).toBeLessThanOrEqual(3);
    for (let x = 280; x < 1640; x += 20) expect(grey(x + 20)).toBeGreaterThanOrEqual(grey(x));

    const patch = (x0: number, k: number) => rgbAt(levels, x0 + (k + 0.5) * 64.8);
    expect([0, 1, 2].map((k) => patch(86.4, k))).toEqual([[0, 0, 0], [5, 5, 5], [10, 10, 10]]);
    expect([0, 1, 2].map((k) => patch(1639.2, k))).toEqual([[255, 255, 255], [250, 250, 250], [242, 242, 242]]);
  });

  it('grid lines are one pixel wide on pixel centres, majors brighter', async () => {
    const W = 1920, H = 1080;
    const { regions: [row] } = await drawScene(page, {
      W, H,
      draw: `e.drawGrid(s, { gridSize: 100 }, ${W}, ${H}, ${W / 2}, ${H / 2}, '#ffffff');`,
      read: [[0, 10, W, 1]],
    });
    const red = (x: number) => pixel(row!, W, x, 0)[0]!;
    // Minor at alpha 0.22 (56 of 255), major at 0.55 (140); both neighbours untouched.
    expect([59, 60, 61, 459, 460, 461, 959, 960, 961].map(red)).toEqual([0, 56, 0, 0, 140, 0, 0, 140, 0]);
  });

  it('focus stars alternate fg and bgc sectors from angle 0, clockwise', async () => {
    const W = 1920, H = 1080, M = 1080, cx = 172.8, cy = 172.8;
    const at = (deg: number, r: number): Rect => [Math.floor(cx + r * Math.cos((deg * Math.PI) / 180)), Math.floor(cy + r * Math.sin((deg * Math.PI) / 180)), 1, 1];
    const samples = [[3.75, 255], [11.25, 32], [18.75, 255], [93.75, 255], [356.25, 32]] as const;
    const { regions } = await drawScene(page, {
      W, H,
      draw: `e.drawFocusStars(s, ${W}, ${H}, ${M}, '#ffffff', '#202020');`,
      read: samples.map(([deg]) => at(deg, 80)),
    });
    expect(regions.map((px) => px[0])).toEqual(samples.map(([, v]) => v));
  });
});

describe('no background between blocks in Chromium', () => {
  // Each row drawn twice, over black and over white, placed as the preview or an
  // output map places a card (fractional shifts, a rotated surface). Inside the
  // outline every pixel is covered by opaque blocks, so the two must be identical:
  // any difference is background showing through a joint.
  type Box = [number, number, number, number];
  // Each row's box from its anchor (the stated sizes); the outline runs just inside it.
  const bars = (W: number, H: number, x: number, y: number) => ({
    W, H, draw: `e.drawColorBars(s, ${W}, ${H}, '#ffffff', { x: ${x}, y: ${y} })`,
    box: [x * W - 0.36 * W, y * H - 0.045 * H, 0.72 * W, 0.09 * H] as Box,
  });
  const ramp = (W: number, H: number, x: number, y: number) => ({
    W, H, draw: `e.drawRamp(s, ${W}, ${H}, '#ffffff', { x: ${x}, y: ${y} })`,
    box: [x * W - 0.36 * W, y * H - 0.0425 * H, 0.72 * W, 0.085 * H] as Box,
  });
  const levels = (W: number, H: number, x: number, y: number) => {
    const M = Math.min(W, H);
    return {
      W, H, draw: `e.drawLevelPatches(s, ${W}, ${H}, ${M}, '#ffffff', 'levelsR', ['#ffffff', '#fafafa', '#f2f2f2'], 'WHITE', { x: ${x}, y: ${y} })`,
      box: [x * W - 0.09 * M, y * H - 0.0225 * H, 0.18 * M, 0.045 * H] as Box,
    };
  };
  const rows = [
    { name: 'colour bars, default anchor, 1920 × 1080', ...bars(1920, 1080, 0.5, 0.18) },
    { name: 'colour bars, dragged, 1283 × 721', ...bars(1283, 721, 0.4711, 0.3333) },
    { name: 'ramp steps and gradient row, default anchor, 1920 × 1080', ...ramp(1920, 1080, 0.5, 0.7875) },
    { name: 'ramp, dragged, 1283 × 721', ...ramp(1283, 721, 0.5377, 0.61) },
    { name: 'level patches, 1920 × 1080', ...levels(1920, 1080, 0.904375, 0.915) },
    { name: 'level patches, dragged, 1283 × 721', ...levels(1283, 721, 0.3131, 0.4417) },
  ];
  const shifts = [
    { place: 'at the origin', transform: '' },
    { place: 'shifted by a fraction', transform: 's.translate(0.37, 0.61);' },
    { place: 'on a surface rotated 7°', transform: 's.translate(120, -40); s.rotate(7 * Math.PI / 180);' },
  ];
  const cases = rows.flatMap((row) => shifts.map((shift) => ({ ...row, ...shift })));

  it.each(cases)('$name, $place', async ({ W, H, draw, box, transform }) => {
    // Page side: draws on both grounds and lists pixels that differ whose centre
    // lies inside the box shrunk by 1.5 card pixels (clear of the outline).
    const differing = await page.evaluate(`(async () => {
      const e = Object.assign({}, ...(await Promise.all(${JSON.stringify(modules)}.map((m) => import('/render/elements/' + m + '.ts')))));
      const [x0, y0, w, h] = ${JSON.stringify(box)};
      const grounds = ['#000000', '#ffffff'].map((ground) => {
        const canvas = document.createElement('canvas');
        canvas.width = ${W};
        canvas.height = ${H};
        const s = canvas.getContext('2d');
        s.fillStyle = ground;
        s.fillRect(0, 0, ${W}, ${H});
        ${transform}
        const inverse = s.getTransform().inverse();
        ${draw};
        return { data: s.getImageData(0, 0, ${W}, ${H}).data, inverse };
      });
      const [black, white] = grounds;
      const out = [];
      for (let y = 0; y < ${H}; y++) {
        for (let x = 0; x < ${W}; x++) {
          const p = black.inverse.transformPoint({ x: x + 0.5, y: y + 0.5 });
          if (p.x < x0 + 1.5 || p.x > x0 + w - 1.5 || p.y < y0 + 1.5 || p.y > y0 + h - 1.5) continue;
          const i = (y * ${W} + x) * 4;
          const d = Math.max(...[0, 1, 2].map((c) => Math.abs(black.data[i + c] - white.data[i + c])));
          if (d > 0 && out.length < 5) out.push('(' + x + ', ' + y + ') differs by ' + d);
        }
      }
      return out;
    })()`);
    expect(differing).toEqual([]);
  });
});

describe('every static element together', () => {
  it('draws a 1920 × 1080 card with all of them (screenshot for review)', async () => {
    const W = 1920, H = 1080, M = 1080;
    const { png } = await drawScene(page, {
      W, H, png: true, read: [],
      draw: `
        e.drawGrid(s, { gridSize: 100 }, ${W}, ${H}, ${W / 2}, ${H / 2}, '#ffffff');
        e.drawCircles(s, ${W}, ${H}, ${W / 2}, ${H / 2}, ${M}, '#ffffff', true);
        e.drawColorBars(s, ${W}, ${H}, '#ffffff', { x: 0.5, y: 0.18 });
        e.drawRamp(s, ${W}, ${H}, '#ffffff', { x: 0.5, y: 0.7875 });
        e.drawFocusStars(s, ${W}, ${H}, ${M}, '#ffffff', '#000000');
        e.drawPixelPatch(s, ${W}, ${H}, ${M}, '#ffffff', 'pixelL', { x: 0.0421875, y: 0.5 });
        e.drawPixelPatch(s, ${W}, ${H}, ${M}, '#ffffff', 'pixelR', { x: 0.9578125, y: 0.5 });
        e.drawLevelPatches(s, ${W}, ${H}, ${M}, '#ffffff', 'levelsL', ['#000000', '#050505', '#0a0a0a'], 'BLACK 0 / 2 / 4%', { x: 0.095625, y: 0.915 });
        e.drawLevelPatches(s, ${W}, ${H}, ${M}, '#ffffff', 'levelsR', ['#ffffff', '#fafafa', '#f2f2f2'], 'WHITE 100 / 98 / 95%', { x: 0.904375, y: 0.915 });
        e.drawBorder(s, ${W}, ${H}, ${W / 2}, ${H / 2}, ${M}, '#ffffff');
        e.drawSafeAreas(s, ${W}, ${H}, ${M}, '#ffffff', '#00e08a');`,
    });
    mkdirSync('e2e/screenshots', { recursive: true });
    writeFileSync('e2e/screenshots/render-elements.png', Buffer.from(png!.split(',')[1]!, 'base64'));
    expect(png!.length).toBeGreaterThan(1000);
  });
});
