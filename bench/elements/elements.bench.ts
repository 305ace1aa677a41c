// Static card elements, one at a time, as an output map of eight default
// 1920×1080 cards (7680×2160) draws them: each card translated to its place and
// clipped to its rectangle. Median milliseconds per frame in Debian's headless
// Chromium, JS plus forced rasterisation (a one-pixel read-back per frame),
// and the fastest frame, less that of the background fill alone.
import { withBenchPage } from '../browserPage';

const frames = Number(process.env.FRAMES ?? 80);
const warmup = 10;

// Each layer as a page-side call on `s` with the element routines in `e`.
const W = 1920, H = 1080, M = 1080;
const layers: Array<[string, string]> = [
  ['grid', `e.drawGrid(s, { gridSize: 100 }, ${W}, ${H}, ${W / 2}, ${H / 2}, '#ffffff')`],
  ['circles', `e.drawCircles(s, ${W}, ${H}, ${W / 2}, ${H / 2}, ${M}, '#ffffff', false)`],
  ['colour bars', `e.drawColorBars(s, ${W}, ${H}, '#ffffff', { x: 0.5, y: 0.18 })`],
  ['ramp', `e.drawRamp(s, ${W}, ${H}, '#ffffff', { x: 0.5, y: 0.7875 })`],
  ['focus stars', `e.drawFocusStars(s, ${W}, ${H}, ${M}, '#ffffff', '#000000')`],
  ['pixel patches', `e.drawPixelPatch(s, ${W}, ${H}, ${M}, '#ffffff', 'pixelL', { x: 0.0421875, y: 0.5 }); e.drawPixelPatch(s, ${W}, ${H}, ${M}, '#ffffff', 'pixelR', { x: 0.9578125, y: 0.5 })`],
  ['level patches', `e.drawLevelPatches(s, ${W}, ${H}, ${M}, '#ffffff', 'levelsL', ['#000000', '#050505', '#0a0a0a'], 'BLACK 0 / 2 / 4%', { x: 0.095625, y: 0.915 }); e.drawLevelPatches(s, ${W}, ${H}, ${M}, '#ffffff', 'levelsR', ['#ffffff', '#fafafa', '#f2f2f2'], 'WHITE 100 / 98 / 95%', { x: 0.904375, y: 0.915 })`],
  ['border', `e.drawBorder(s, ${W}, ${H}, ${W / 2}, ${H / 2}, ${M}, '#ffffff')`],
  ['safe areas', `e.drawSafeAreas(s, ${W}, ${H}, ${M}, '#ffffff', '#00e08a')`],
  ['(background fill only)', ``],
];

const modules = ['grid', 'circles', 'focusStars', 'colorBars', 'ramp', 'pixelPatch', 'levelPatches', 'border', 'safeAreas'];

// Page side: every layer as a function, and a runner that times n frames of one.
const setupScript = `(async () => {
  const e = Object.assign({}, ...(await Promise.all(${JSON.stringify(modules)}.map((m) => import('/render/elements/' + m + '.ts')))));
  const canvas = document.createElement('canvas');
  canvas.width = ${4 * W};
  canvas.height = ${2 * H};
  const s = canvas.getContext('2d');
  const layers = [${layers.map(([, draw]) => `() => { ${draw}; }`).join(', ')}];
  window.benchLayer = (i, n) => {
    const times = [];
    for (let f = 0; f < n; f++) {
      const start = performance.now();
      for (let k = 0; k < 8; k++) {
        s.save();
        s.translate((k % 4) * ${W}, Math.floor(k / 4) * ${H});
        s.beginPath();
        s.rect(0, 0, ${W}, ${H});
        s.clip();
        s.fillStyle = '#000000';
        s.fillRect(0, 0, ${W}, ${H});
        layers[i]();
        s.restore();
      }
      s.getImageData(0, 0, 1, 1);
      times.push(performance.now() - start);
    }
    return times;
  };
})()`;

async function main(): Promise<void> {
  await withBenchPage(async (page, browser) => {
    await page.evaluate(setupScript);
    // Layers take turns, a few frames each, so a burst of load elsewhere on the
    // machine falls on all of them alike; the minimum is the unloaded figure.
    const times: number[][] = layers.map(() => []);
    for (let i = 0; i < layers.length; i++) await page.evaluate(`window.benchLayer(${i}, ${warmup})`);
    for (let round = 0; round < frames / 4; round++) {
      for (let i = 0; i < layers.length; i++) times[i]!.push(...await page.evaluate(`window.benchLayer(${i}, 4)`) as number[]);
    }
    const figures = times.map((t) => {
      t.sort((a, b) => a - b);
      return { median: t[Math.floor(t.length / 2)]!, min: t[0]! };
    });
    const ground = figures.at(-1)!;
    const nameWidth = Math.max(...layers.map(([name]) => name.length));
    console.log(`static elements on 8 cards of ${W}×${H} (a ${4 * W}×${2 * H} output map), each card clipped and on black`);
    console.log(`${'layer'.padEnd(nameWidth)}  median ms  min ms  min over fill`);
    layers.forEach(([name], i) => {
      const f = figures[i]!;
      console.log(`${name.padEnd(nameWidth)}  ${f.median.toFixed(2).padStart(9)}  ${f.min.toFixed(2).padStart(6)}  ${(f.min - ground.min).toFixed(2).padStart(13)}`);
    });
    console.log(`(${frames} frames per layer in turns of 4 after ${warmup} warm-up frames; headless Chromium ${browser.version()}, software rasterisation)`);
  });
}

await main();
