// The LED map of one-pixel panels in WebKitGTK, the real program (build/barsmith
// under Xvfb): the renderer is bundled on the spot and loaded into the app's
// page, then
// - the panel fills and corner pixels drawn in stripes are compared byte for
//   byte with the panel-by-panel drawing, on a few cases of the browser test;
// - ms per frame at full size, stripes against panel by panel, interleaved,
//   with the load average, and with the labels left out (not a valid picture);
// - frames 0-2 copied from the kept background-and-map layer against drawn,
//   byte for byte, and later frames of the kept layer timed (LED_WAYS picks
//   ways: panels, stripes, no text, kept).
//
// Arguments: [rounds] [sides…].
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { launchApp, repoRoot } from '../../e2e-desktop/desktopApp';

const [roundsArg, ...sideArgs] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 2);
const sides = sideArgs.length ? sideArgs.map(Number) : [2048];

async function rendererBundle(): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: 'error',
    build: {
      write: false,
      minify: false,
      lib: { entry: join(repoRoot, 'frontend/render/index.ts'), formats: ['iife'], name: 'BarsmithRender' },
    },
  });
  const chunk = (Array.isArray(output) ? output[0] : output) as { output: Array<{ type: string; code?: string }> };
  const code = chunk.output.find((o) => o.type === 'chunk')?.code;
  if (!code) throw new Error('no bundle');
  return `${code}\nwindow.BarsmithRender = BarsmithRender;`;
}

const pageHelpers = `
const m = window.BarsmithRender;
// Timed frames (c.timed) draw on one canvas per size, as a playing preview
// does, and read one pixel back (which makes the canvas finish drawing).
const drawLed = (c, fromPanels, noText, keep = false, t = 0) => {
  const key = c.canvas.join('x');
  window.ledCanvases ??= {};
  let canvas = c.timed ? window.ledCanvases[key] : undefined;
  if (!canvas) {
    canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = c.canvas;
    if (c.timed) window.ledCanvases[key] = canvas;
  }
  const ctx = canvas.getContext('2d');
  ctx.save();
  if (c.translate) ctx.translate(...c.translate);
  if (c.clip) { ctx.beginPath(); ctx.rect(...c.clip); ctx.clip(); }
  if (c.alpha !== undefined) ctx.globalAlpha = c.alpha;
  if (noText) ctx.fillText = () => {};
  const previous = m.ledStripes.fromPanels, kept = m.ledCache.fromPanels;
  m.ledStripes.fromPanels = fromPanels;
  if (!keep) m.ledCache.fromPanels = Infinity;
  const start = performance.now();
  try { m.renderCard(ctx, m.makeCard({ pattern: 'led', ...c.card }), t, {}); } finally { m.ledStripes.fromPanels = previous; m.ledCache.fromPanels = kept; }
  const bytes = c.timed ? ctx.getImageData(0, 0, 1, 1).data : ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  ctx.restore();
  delete ctx.fillText;
  return { bytes, ms: performance.now() - start };
};
`;

const bare = { showBorder: false, showMotion: false, showCounter: false, showInfo: false };
const led = (panelW: number, panelH: number, width: number, height: number) =>
  ({ panelW, panelH, panelsX: 4096, panelsY: 4096, width, height, ...bare });
const cases: Array<[string, Record<string, unknown>]> = [
  ['one-pixel panels, last ones cut by the card', { card: led(1, 1, 203, 117), canvas: [203, 117] }],
  ['13 × 8 px panels', { card: led(13, 8, 260, 180), canvas: [260, 180] }],
  ['8 px panels 32 000 px right, 16 000 down', { card: led(1, 1, 32768, 32768), canvas: [180, 150], translate: [-32005, -16003] }],
  ['a whole-pixel clip through corner pixels', { card: led(8, 8, 200, 120), canvas: [200, 120], clip: [0, 0, 79, 73] }],
  // Not what the app draws (its callers tell renderCard of such a clip,
  // which keeps the map to its panels): shows why they must.
  ['(a clip edge across pixels, 79.5 × 72.5)', { card: led(8, 8, 200, 120), canvas: [200, 120], clip: [0, 0, 79.5, 72.5] }],
];

const keptCases: Array<[string, Record<string, unknown>]> = [
  ['one-pixel panels, 1024², counter, motion bar, info and border', { card: { panelW: 1, panelH: 1, panelsX: 4096, panelsY: 4096, width: 1024, height: 1024 }, canvas: [1024, 1024] }],
  ['9 × 13 px panels, 1201 × 701, every element', { card: { panelW: 9, panelH: 13, panelsX: 200, panelsY: 80, width: 1201, height: 701, showSafe: true, showLevels: true, showPixelCheck: true, showFocusStars: true, animation: 'perimeter', title: 'LED WALL' }, canvas: [1201, 701] }],
];

const app = await launchApp({ binary: process.env.BARSMITH_BINARY ?? join(repoRoot, 'build', 'barsmith') });
try {
  await app.driver.manage().setTimeouts({ script: 1_200_000 });
  await app.driver.wait(async () => (await app.driver.executeScript('return document.readyState')) === 'complete', 15_000);
  await app.driver.executeScript(await rendererBundle());
  const agent = await app.driver.executeScript<string>('return navigator.userAgent');
  console.log(`WebKitGTK, the real program (${agent})`);
  for (const [name, c] of cases) {
    const differing = await app.run<number>(`${pageHelpers}
      const c = arguments[0];
      const a = drawLed(c, Infinity).bytes, b = drawLed(c, 0).bytes;
      let n = 0;
      for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) n += 1;
      return n;`, c);
    console.log(`stripes against panel by panel, ${name}: ${differing} bytes differ`);
  }
  // Frames 0, 1, 2 copied from the kept layer against drawn, the card's
  // timed elements over the map.
  for (const [name, c] of keptCases) {
    const [differing, layers] = await app.run<[number, number]>(`${pageHelpers}
      const c = arguments[0];
      m.clearLedCache();
      let n = 0;
      for (const t of [0, 0.04, 0.08]) {
        const a = drawLed(c, 0, false, false, t).bytes, b = drawLed(c, 0, false, true, t).bytes;
        for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) n += 1;
      }
      return [n, m.ledCacheUse().layers];`, c);
    console.log(`kept layer against drawn, frames 0-2, ${name}: ${differing} bytes differ (${layers} layer kept)`);
  }
  const only = process.env.LED_WAYS?.split(',');
  for (const side of sides) {
    const c = { card: led(1, 1, side, side), canvas: [side, side], timed: true };
    const ways = ([
      ['panels', 'panel by panel', Infinity, false, false], ['stripes', 'stripes, drawn each frame', 0, false, false],
      ['no text', 'stripes, labels left out', 0, true, false], ['kept', 'kept layer, later frames', 0, false, true],
    ] as Array<[string, string, number, boolean, boolean]>).filter(([id]) => !only || only.includes(id)).map(([, ...way]) => way);
    const figures = ways.map(() => [] as string[]);
    // The first frame with the layer kept draws it.
    if (ways.some(([, , , keep]) => keep)) await app.run(`${pageHelpers} m.clearLedCache(); drawLed(arguments[0], 0, false, true);`, c);
    for (let round = 0; round < rounds; round++) {
      for (const [k, [, fromPanels, noText, keep]] of ways.entries()) {
        const ms = await app.run<number>(`${pageHelpers} return drawLed(arguments[0], ${fromPanels}, ${noText}, ${keep}).ms;`, c);
        figures[k]!.push(`${ms.toFixed(0)} (${loadavg()[0]!.toFixed(2)})`);
      }
    }
    for (const [k, [label]] of ways.entries()) console.log(`${`${side}²`.padEnd(8)} ${label.padEnd(28)} ${figures[k]!.join('  ')} ms (load)`);
  }
} finally {
  await app.quit();
}
