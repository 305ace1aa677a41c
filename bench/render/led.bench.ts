// LED map benchmark: milliseconds per frame of renderCard for LED cards of
// one-pixel panels (drawn 8 px, the smallest) shown at full size in headless
// Chromium, interleaved, with the load average beside each figure:
// - panel by panel (no stripes, no kept layer), the first way;
// - stripes, drawn every frame (no kept layer);
// - stripes, labels left out (not a valid picture): what the per-panel text costs;
// - a first frame with the layer kept (drawn off screen, then copied);
// - later frames, copied from the kept layer.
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
    const previous = m.ledStripes.fromPanels, kept = m.ledCache.fromPanels;
    if (way === 'panels') m.ledStripes.fromPanels = Infinity;
    if (way === 'no text') ctx.fillText = () => {};
    if (way !== 'first' && way !== 'kept') m.ledCache.fromPanels = Infinity;
    if (way === 'first') m.clearLedCache();
    const start = performance.now();
    try {
      m.renderCard(ctx, card, 1, {});
      // Reading one pixel back makes the canvas rasterise everything drawn.
      ctx.getImageData(0, 0, 1, 1);
    } finally {
      m.ledStripes.fromPanels = previous;
      m.ledCache.fromPanels = kept;
      delete ctx.fillText;
    }
    return performance.now() - start;
  };
})`;

const args = process.env.LED_WAYS?.split(',');
const ways = (args ?? ['panels', 'stripes', 'no text', 'first', 'kept']) as Array<'panels' | 'stripes' | 'no text' | 'first' | 'kept'>;

await withBenchPage(async (page, browser) => {
  await page.evaluate(benchPageScript);
  console.log(`LED cards of one-pixel panels (8 px drawn) at full size, headless Chromium ${browser.version()}, ${rounds} rounds`);
  console.log(`${'card'.padEnd(12)} ${'way'.padEnd(30)} ${'ms per frame (load average)'}`);
  for (const side of sides) {
    // One frame each way first: fonts, shaders and the canvas get made.
    for (const way of ways) await page.evaluate(`window.ledFrame(${side}, '${way}')`);
    // The kept layer is of the last card drawn with it; each round starts with that card.
    if (ways.includes('kept')) await page.evaluate(`window.ledFrame(${side}, 'kept')`);
    const figures: Record<string, string[]> = Object.fromEntries(ways.map((w) => [w, []]));
    for (let round = 0; round < rounds; round++) {
      for (const way of ways) {
        const ms = await page.evaluate(`window.ledFrame(${side}, '${way}')`) as number;
        figures[way]!.push(`${ms.toFixed(0)} (${loadavg()[0]!.toFixed(2)})`);
      }
    }
    const label: Record<string, string> = {
      panels: 'panel by panel', stripes: 'stripes, drawn each frame', 'no text': 'stripes, labels left out',
      first: 'kept layer, first frame', kept: 'kept layer, later frames',
    };
    for (const way of ways) console.log(`${`${side}²`.padEnd(12)} ${label[way]!.padEnd(30)} ${figures[way]!.join('  ')}`);
  }
});
