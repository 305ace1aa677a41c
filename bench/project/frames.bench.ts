// Median milliseconds per frame of the output map and the project canvas,
// drawn in Debian's headless Chromium through the Vite dev server. Each frame
// reads back one pixel so the drawing is really rasterised before the clock
// stops (the read-back itself copies only that pixel: well under 0.1 ms).
//
// The reference rows show where a large map's time goes. A 7680×2160 raster
// is 66 MB, far more than the processor's caches keep between frames, so
// every frame writes it to main memory: one opaque fill of the whole raster
// alone costs several milliseconds. The same eight cards drawn over one
// 1920×1080 spot of the same big canvas touch only 8 MB, which stays cached,
// and cost what eight single-card renders cost; the canvas's size adds no
// cost per call. The cases take turns, so every frame starts after other big
// canvases have pushed its raster out of the caches, as a full-frame read-back
// or the display's compositing does between an application's frames; the
// "drawn right after itself" row draws the map's previous frame untimed
// straight before each timed one, the most the caches can give.
import { withBenchPage } from '../browserPage';

interface Case {
  name: string;
  /**
   * "cards" draws the surfaces' cards alone, clipped and placed as the map does: the map's own overhead is the difference.
   * "one spot" draws the same cards all at the first surface's place; "fill" is one opaque fill of the whole raster.
   */
  kind: 'map' | 'canvas' | 'cards' | 'one spot' | 'fill';
  outputs: Array<{ width: number; height: number; across: number; down: number }>;
  preview: boolean;
  /** Draw the frame once untimed just before the timed drawing, so its raster is as warm as it can be. */
  warm?: boolean;
  /** Paint the grounds even where the cards hide them (the drawing before that saving). */
  paintGrounds?: boolean;
}

const cases: Case[] = [
  { name: 'map 7680×2160, 8 surfaces', kind: 'map', outputs: [{ width: 7680, height: 2160, across: 4, down: 2 }], preview: false },
  { name: 'the same, grounds always painted', kind: 'map', outputs: [{ width: 7680, height: 2160, across: 4, down: 2 }], preview: false, paintGrounds: true },
  { name: 'map 7680×2160, 8 surfaces, drawn right after itself', kind: 'map', outputs: [{ width: 7680, height: 2160, across: 4, down: 2 }], preview: false, warm: true },
  { name: 'the same 8 cards alone (reference)', kind: 'cards', outputs: [{ width: 7680, height: 2160, across: 4, down: 2 }], preview: false },
  { name: 'the same 8 cards over one 1920×1080 spot', kind: 'one spot', outputs: [{ width: 7680, height: 2160, across: 4, down: 2 }], preview: false },
  { name: 'one opaque fill of the whole raster', kind: 'fill', outputs: [{ width: 7680, height: 2160, across: 4, down: 2 }], preview: false },
  { name: 'map 7680×2160, 8 surfaces, preview marks', kind: 'map', outputs: [{ width: 7680, height: 2160, across: 4, down: 2 }], preview: true },
  { name: 'map 1920×1080, 2 surfaces', kind: 'map', outputs: [{ width: 1920, height: 1080, across: 2, down: 1 }], preview: false },
  {
    name: 'canvas 3 × 3840×2160, 4 surfaces each', kind: 'canvas', preview: false,
    outputs: Array.from({ length: 3 }, () => ({ width: 3840, height: 2160, across: 2, down: 2 })),
  },
];

const warmup = 5;
const frames = 40;

async function main(): Promise<void> {
  await withBenchPage(async (page) => {
    await page.evaluate(`Promise.all([import('/project/index.ts'), import('/render/index.ts'), import('/project/coverage.ts')])
      .then(([project, render, coverage]) => { window.project = project; window.render = render; window.coverage = coverage; })`);
    // The cases take turns frame by frame, so a change in the machine's load
    // during the run falls on every case alike.
    const results = await page.evaluate(({ cases, warmup, frames }) => {
      const { project: m, render: r, coverage } = window as unknown as {
        project: typeof import('../../frontend/project/index');
        render: typeof import('../../frontend/render/index');
        coverage: typeof import('../../frontend/project/coverage');
      };
      const prepared = cases.map((c) => {
        let px = 0;
        const outputs = c.outputs.map((o, i) => {
          const w = o.width / o.across, h = o.height / o.down;
          const screens = Array.from({ length: o.across * o.down }, (_, k) => ({
            id: 10 * (i + 1) + k, label: `S${k + 1}`, x: (k % o.across) * w, y: Math.floor(k / o.across) * h, w, h,
            color: '#00e08a', include: true, card: {},
          }));
          const output = { id: i + 1, name: `OUTPUT ${i + 1}`, width: o.width, height: o.height, px, py: 0, screens };
          px += o.width;
          return output;
        });
        const state = m.normalizeState({ project: { outputs } });
        const [width, height] = c.kind === 'canvas' ? m.projectCanvasSize(state) : [outputs[0]!.width, outputs[0]!.height];
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const hitboxes: Array<{ key: string; bbox: number[] }> = [];
        const options = c.preview ? { showSelection: true, selectedScreenId: 10, hitboxes } : {};
        return { c, state, ctx: canvas.getContext('2d')!, options, size: `${width}×${height}`, times: [] as number[] };
      });
      for (let f = 0; f < warmup + frames; f += 1) {
        for (const { c, state, ctx, options, times } of prepared) {
          coverage.groundSkipping.enabled = !c.paintGrounds;
          // A warm case first draws the previous frame, untimed.
          for (const untimed of c.warm ? [true, false] : [false]) {
            const t = ((untimed ? Math.max(0, f - 1) : f) / 25) % state.duration;
            const start = performance.now();
            if (c.kind === 'map') m.drawOutputMap(ctx, state, state.project.outputs[0]!, t, options as never);
            else if (c.kind === 'canvas') m.drawProjectCanvas(ctx, state, t, {});
            else if (c.kind === 'fill') {
              ctx.fillStyle = '#000000';
              ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
            } else {
              const first = state.project.outputs[0]!.screens[0]!;
              for (const screen of state.project.outputs[0]!.screens) {
                const at = c.kind === 'one spot' ? first : screen;
                ctx.save();
                ctx.translate(at.x, at.y);
                ctx.beginPath();
                ctx.rect(0, 0, screen.w, screen.h);
                ctx.clip();
                r.renderCard(ctx, m.deriveSurfaceCard(state, screen), t, {});
                ctx.restore();
              }
            }
            ctx.getImageData(0, 0, 1, 1);
            if (!untimed && f >= warmup) times.push(performance.now() - start);
          }
        }
      }
      coverage.groundSkipping.enabled = true;
      return prepared.map(({ size, times }) => {
        times.sort((a, b) => a - b);
        return { size, median: times[Math.floor(times.length / 2)]!, p90: times[Math.floor(times.length * 0.9)]! };
      });
    }, { cases, warmup, frames });
    const rows = cases.map((c, i) => [c.name, results[i]!.size, results[i]!.median, results[i]!.p90] as const);
    const nameWidth = Math.max(...rows.map((r) => r[0].length));
    console.log(`${'case'.padEnd(nameWidth)}  ${'drawing'.padEnd(11)}  median ms  p90 ms`);
    for (const [name, size, median, p90] of rows) {
      console.log(`${name.padEnd(nameWidth)}  ${size.padEnd(11)}  ${median.toFixed(2).padStart(9)}  ${p90.toFixed(2).padStart(6)}`);
    }
    console.log(`(${frames} frames after ${warmup} warm-up frames each; headless Chromium, software rasterisation; target ≤ 16 ms for the 8-surface map)`);
  });
}

await main();
