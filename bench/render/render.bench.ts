// Render benchmark: median milliseconds per frame of renderCard in headless
// Chromium (Debian's), JS plus forced rasterisation (a one-pixel read-back
// after every frame), for a few representative cards. Prints a table.
//
// A card redrawn on the same canvas finds its pixels still in the processor's
// caches; the "8 canvases in turn" row draws each frame on the next of eight
// canvases, as an output map's eight surfaces do, so every frame writes to
// memory that has gone cold meanwhile.
import { withBenchPage } from '../browserPage';

const frames = Number(process.env.FRAMES ?? 300);
const warmup = 30;

interface Case { name: string; fields: Record<string, unknown>; canvases?: number; }

const everything = {
  showSafe: true, showPixelCheck: true, showLevels: true, showFocusStars: true, syncFlash: true,
  title: 'EVERY ELEMENT', animation: 'swipe',
  overlays: [
    { id: 1, type: 'text', x: 0.7, y: 0.3, text: 'OVERLAY', size: 0.05, color: '#ffffff', rot: 15, opacity: 0.6, bgOn: true },
  ],
};

const cases: Case[] = [
  { name: 'default card 1920×1080', fields: {} },
  { name: 'the same, 8 canvases in turn', fields: {}, canvases: 8 },
  { name: 'every element on 3840×2160', fields: { width: 3840, height: 2160, ...everything } },
  { name: 'LED default map 1920×1024', fields: { pattern: 'led', width: 1920, height: 1024 } },
  { name: 'default card 7680×2160', fields: { width: 7680, height: 2160 } },
];

const benchPageScript = `import('/render/index.ts').then((m) => {
  window.benchCard = (fields, frames, warmup, canvases) => {
    const card = m.makeCard(fields);
    const contexts = Array.from({ length: canvases }, () => {
      const canvas = document.createElement('canvas');
      canvas.width = card.width;
      canvas.height = card.height;
      return canvas.getContext('2d');
    });
    const times = [];
    for (let i = 0; i < warmup + frames; i++) {
      const ctx = contexts[i % canvases];
      const start = performance.now();
      m.renderCard(ctx, card, i / 25, {});
      // Reading one pixel back makes the canvas rasterise everything drawn.
      ctx.getImageData(0, 0, 1, 1);
      if (i >= warmup) times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    return { median: at(0.5), p10: at(0.1), p90: at(0.9), mean: times.reduce((a, b) => a + b, 0) / times.length };
  };
})`;

interface Figures { median: number; p10: number; p90: number; mean: number; }

async function main(): Promise<void> {
  await withBenchPage(async (page, browser) => {
    // Page code is given as text: the TypeScript loader would otherwise add
    // helpers to serialised functions that do not exist in the page.
    await page.evaluate(benchPageScript);
    const rows: Array<[string, Figures]> = [];
    for (const c of cases) {
      const figures = await page.evaluate(`window.benchCard(${JSON.stringify(c.fields)}, ${frames}, ${warmup}, ${c.canvases ?? 1})`) as Figures;
      rows.push([c.name, figures]);
    }
    const version = browser.version();
    console.log(`renderCard in headless Chromium ${version} (software raster), ${frames} frames per case`);
    console.log(`${'case'.padEnd(30)} ${'median ms'.padStart(10)} ${'p10'.padStart(8)} ${'p90'.padStart(8)} ${'mean'.padStart(8)}`);
    for (const [name, f] of rows) {
      console.log(`${name.padEnd(30)} ${f.median.toFixed(2).padStart(10)} ${f.p10.toFixed(2).padStart(8)} ${f.p90.toFixed(2).padStart(8)} ${f.mean.toFixed(2).padStart(8)}`);
    }
  });
}

await main();
