// LED map benchmark: milliseconds per frame of renderCard for LED cards of
// one-pixel panels (drawn 8 px, the smallest) shown at full size in headless
// Chromium, with the panel fills and corner pixels in stripes (as drawn) and
// panel by panel (as before), interleaved, with the load average beside each
// figure. A third row leaves the labels' fillText calls out (not a valid
// picture) to show what the per-panel text costs.
//
// Arguments: [rounds] [sides…], e.g. `bench/render/led.sh 3 2048 4096`.
import { loadavg } from 'node:os';
import { withBenchPage } from '../browserPage';

const [roundsArg, ...sideArgs] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 3);
const sides = sideArgs.length ? sideArgs.map(Number) : [2048, 4096];

const benchPageScript = `import('/render/index.ts').then((m) => {
  window.ledFrame = (side, way) => {
    const card = m.makeCard({ pattern: 'led', panelW: 1, panelH: 1, panelsX: 4096, panelsY: 4096, width: side, height: side });
    window.ledCanvas ??= {};
    let ctx = window.ledCanvas[side];
    if (!ctx) {
      const canvas = document.createElement('canvas');
      canvas.width = side;
      canvas.height = side;
      ctx = window.ledCanvas[side] = canvas.getContext('2d');
    }
    const previous = m.ledStripes.fromPanels;
    if (way === 'panels') m.ledStripes.fromPanels = Infinity;
    if (way === 'no text') ctx.fillText = () => {};
    const start = performance.now();
    try {
      m.renderCard(ctx, card, 0, {});
      // Reading one pixel back makes the canvas rasterise everything drawn.
      ctx.getImageData(0, 0, 1, 1);
    } finally {
      m.ledStripes.fromPanels = previous;
      delete ctx.fillText;
    }
    return performance.now() - start;
  };
})`;

const ways = ['panels', 'stripes', 'no text'] as const;

await withBenchPage(async (page, browser) => {
  await page.evaluate(benchPageScript);
  console.log(`LED cards of one-pixel panels (8 px drawn) at full size, headless Chromium ${browser.version()}, ${rounds} rounds`);
  console.log(`${'card'.padEnd(12)} ${'way'.padEnd(30)} ${'ms per frame (load average)'}`);
  for (const side of sides) {
    // One frame each way first: fonts, shaders and the canvas get made.
    for (const way of ways) await page.evaluate(`window.ledFrame(${side}, '${way}')`);
    const figures: Record<string, string[]> = { panels: [], stripes: [], 'no text': [] };
    for (let round = 0; round < rounds; round++) {
      for (const way of ways) {
        const ms = await page.evaluate(`window.ledFrame(${side}, '${way}')`) as number;
        figures[way]!.push(`${ms.toFixed(0)} (${loadavg()[0]!.toFixed(2)})`);
      }
    }
    const label: Record<string, string> = {
      panels: 'panel by panel (before)', stripes: 'stripes (after)', 'no text': 'stripes, labels left out',
    };
    for (const way of ways) console.log(`${`${side}²`.padEnd(12)} ${label[way]!.padEnd(30)} ${figures[way]!.join('  ')}`);
  }
});
