// What the Timecode element and the exact-rate frame clock cost. In Node: the
// frame position and drop-frame label of one frame (what the counter, flash
// and timecode work out per card). In Debian's headless Chromium with
// software rasterisation: a default 1920×1080 card at 29.97 with and without
// the Timecode element, drawn and rasterised (a one-pixel read-back).
import { framePosition, frameRateOf, frameTime, loopTimecode, timecodeText } from '../../frontend/render/index';
import { withBenchPage } from '../browserPage';

const frames = Number(process.env.FRAMES ?? 300);
const warmup = 30;

/** Nanoseconds a frame, the fastest of five runs of `calls` frames. */
function nsPerFrame(fps: number, calls: number): number {
  const rate = frameRateOf(fps);
  let best = Infinity;
  for (let run = 0; run < 5; run++) {
    let sink = 0;
    const start = performance.now();
    for (let k = 0; k < calls; k++) {
      const p = framePosition(frameTime(k, rate) % 600, fps);
      sink += timecodeText(loopTimecode(p.index, '10:00:00:00', fps)).length;
    }
    best = Math.min(best, ((performance.now() - start) * 1e6) / calls);
    if (sink === 0) throw new Error('nothing computed');
  }
  return best;
}

function nodeFigures(): Array<[string, number]> {
  for (const fps of [25, 29.97, 59.94]) nsPerFrame(fps, 100_000); // warm-up
  return [25, 29.97, 59.94].map((fps) => [`${fps} fps: frame position + timecode text`, nsPerFrame(fps, 200_000)]);
}

const pageScript = `import('/render/index.ts').then((r) => {
  window.benchTimecode = (frames, warmup) => {
    const canvas = document.createElement('canvas');
    canvas.width = 1920;
    canvas.height = 1080;
    const s = canvas.getContext('2d');
    const cases = [
      ['default card at 29.97', r.makeCard({ fps: 29.97 })],
      ['default card at 29.97 + Timecode', r.makeCard({ fps: 29.97, showTimecode: true })],
    ];
    const totals = cases.map(() => []);
    for (let i = 0; i < warmup + frames; i++) {
      const t = r.frameTime(i, r.frameRateOf(29.97)) % 10;
      cases.forEach(([, card], k) => {
        const start = performance.now();
        r.renderCard(s, card, t, {});
        s.getImageData(0, 0, 1, 1);
        if (i >= warmup) totals[k].push(performance.now() - start);
      });
    }
    const trimmedMean = (a) => {
      const b = [...a].sort((x, y) => x - y).slice(Math.floor(a.length / 10), Math.ceil(a.length * 0.9));
      return b.reduce((x, y) => x + y, 0) / b.length;
    };
    return cases.map(([name], k) => [name, trimmedMean(totals[k])]);
  };
})`;

async function main(): Promise<void> {
  console.log('exact-rate frame clock and SMPTE timecode, Node ' + process.version);
  for (const [name, ns] of nodeFigures()) console.log(`${name.padEnd(44)} ${ns.toFixed(0).padStart(6)} ns a frame`);
  await withBenchPage(async (page, browser) => {
    await page.evaluate(pageScript);
    const rows = await page.evaluate(`window.benchTimecode(${frames}, ${warmup})`) as Array<[string, number]>;
    console.log(`drawn and rasterised in headless Chromium ${browser.version()} (software raster), ${frames} frames per case`);
    for (const [name, ms] of rows) console.log(`${name.padEnd(44)} ${ms.toFixed(3).padStart(8)} ms a frame`);
    console.log('(means of the middle 80% of frames, cases alternating frame by frame)');
  });
}

await main();
