// What the counter with its two dials costs per card, in Debian's headless
// Chromium with software rasterisation. Every frame is timed in two parts:
// the drawing calls (recording), then a one-pixel read-back that makes the
// canvas rasterise what was recorded. Prints a table.
import { withBenchPage } from '../browserPage';

const frames = Number(process.env.FRAMES ?? 300);
const warmup = 30;

// Page code is given as text: the TypeScript loader would otherwise add
// helpers to serialised functions that do not exist in the page.
const pageScript = `Promise.all([import('/render/timed/counter.ts'), import('/render/index.ts')]).then(([c, r]) => {
  window.benchCounter = (frames, warmup) => {
    const fg = '#ffffff', accent = '#00e08a', bgc = '#000000';
    const card = r.makeCard({});
    const card1080 = document.createElement('canvas');
    card1080.width = 1920;
    card1080.height = 1080;
    const small = card1080.getContext('2d');
    const map = document.createElement('canvas');
    map.width = 7680;
    map.height = 2160;
    const big = map.getContext('2d');
    const background = (s) => { s.fillStyle = bgc; s.fillRect(0, 0, 1920, 1080); };
    const counter = (s, t) => c.drawCounter(s, card, 1920, 1080, 1080, t, fg, accent, bgc, { x: 0.5, y: 0.5 });
    const dials = (s, t) => {
      c.drawDial(s, 960 - 334.8, 540, 86.4, t / 10, 'LOOP', 1080, fg, accent, bgc);
      c.drawDial(s, 960 + 334.8, 540, 86.4, t - Math.floor(t), 'SEC', 1080, fg, accent, bgc);
    };
    // Eight 1920 × 1080 surfaces of a 7680 × 2160 output, each clipped as the output map does.
    const eight = (draw) => (s, t) => {
      for (let k = 0; k < 8; k++) {
        s.save();
        s.translate((k % 4) * 1920, Math.floor(k / 4) * 1080);
        s.beginPath();
        s.rect(0, 0, 1920, 1080);
        s.clip();
        background(s);
        draw(s, t);
        s.restore();
      }
    };
    const withCounter = r.makeCard({}), withoutCounter = r.makeCard({ showCounter: false });
    const cases = [
      ['default card without counter, 1920×1080', small, (s, t) => r.renderCard(s, withoutCounter, t, {})],
      ['default card, 1920×1080', small, (s, t) => r.renderCard(s, withCounter, t, {})],
      ['8 backgrounds, 7680×2160', big, eight(() => {})],
      ['8 backgrounds + counters, 7680×2160', big, eight(counter)],
      ['8 backgrounds + dials only, 7680×2160', big, eight(dials)],
    ];
    const record = cases.map(() => []), raster = cases.map(() => []);
    // The cases of one canvas alternate frame by frame, so that load from
    // other processes falls on them alike; the two canvases take turns in
    // blocks, as switching between them slows the first frame after the switch.
    for (const canvas of [small, big]) {
      for (let i = 0; i < warmup + frames; i++) {
        const t = (i / 25) % 10;
        cases.forEach(([, s, draw], k) => {
          if (s !== canvas) return;
          const start = performance.now();
          draw(s, t);
          const drawn = performance.now();
          s.getImageData(0, 0, 1, 1);
          const end = performance.now();
          if (i >= warmup) { record[k].push(drawn - start); raster[k].push(end - drawn); }
        });
      }
    }
    // The page clock ticks in 0.1 ms steps: a mean resolves finer, and
    // dropping the slowest and fastest tenth keeps other processes' spikes out.
    const trimmedMean = (a) => {
      const b = [...a].sort((x, y) => x - y).slice(Math.floor(a.length / 10), Math.ceil(a.length * 0.9));
      return b.reduce((x, y) => x + y, 0) / b.length;
    };
    return cases.map(([name], k) => ({ name, record: trimmedMean(record[k]), raster: trimmedMean(raster[k]), total: trimmedMean(record[k].map((v, j) => v + raster[k][j])) }));
  };
})`;

interface Row { name: string; record: number; raster: number; total: number; }

async function main(): Promise<void> {
  await withBenchPage(async (page, browser) => {
    await page.evaluate(pageScript);
    const rows = await page.evaluate(`window.benchCounter(${frames}, ${warmup})`) as Row[];
    console.log(`counter and dials in headless Chromium ${browser.version()} (software raster), ${frames} frames per case`);
    console.log(`${'case'.padEnd(38)} ${'record ms'.padStart(10)} ${'raster ms'.padStart(10)} ${'total ms'.padStart(10)}`);
    for (const r of rows) {
      console.log(`${r.name.padEnd(38)} ${r.record.toFixed(3).padStart(10)} ${r.raster.toFixed(3).padStart(10)} ${r.total.toFixed(3).padStart(10)}`);
    }
    console.log('(means of the middle 80% of frames; the counter\'s cost is the difference between rows of one size)');
  });
}

await main();
