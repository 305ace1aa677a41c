// The preview in Debian's headless Chromium, on the preview's harness page:
// - frame time (median, 95th percentile) of one render tick for the default
//   card, a 3840×2160 card with every element, and an eight-surface
//   7680×2160 output map; each frame reads back one pixel so the drawing is
//   rasterised before the clock stops;
// - pointer-move-to-painted latency while dragging a surface on that map: a
//   move arrives (a task is queued), is handled when the thread is free, and
//   the next display frame draws it;
// - how long input waits while the preview is paused and nothing changes,
//   with the paused preview redrawing every frame and drawing only on change.
import { withBenchPage } from '../browserPage';
import type { Harness } from '../../frontend/editor/preview/testing/harness';
import { loadavg } from 'node:os';

type Scene = 'default card' | 'card 3840×2160, every element' | 'map 7680×2160, 8 surfaces';
const scenes: Scene[] = ['default card', 'card 3840×2160, every element', 'map 7680×2160, 8 surfaces'];

const setUpScene = (scene: string, skip: boolean) => `
  import('/editor/preview/testing/harness.ts').then((m) => {
    const h = m.mountHarness(960, ${skip});
    const s = h.state;
    if (${JSON.stringify(scene)} === 'card 3840×2160, every element') {
      Object.assign(s, { width: 3840, height: 2160, showSafe: true, showPixelCheck: true, showLevels: true,
        showFocusStars: true, syncFlash: true, title: 'STAGE LEFT WALL', animation: 'swipe' });
      s.overlays.push({ id: 1, type: 'text', text: 'SAMPLE TEXT', x: 0.5, y: 0.3, size: 0.05, color: '#ffffff', bgOn: true });
    }
    if (${JSON.stringify(scene)} === 'map 7680×2160, 8 surfaces') {
      const o = s.project.outputs[0];
      o.width = 7680; o.height = 2160;
      o.screens = Array.from({ length: 8 }, (_, i) => ({ id: i + 2, label: 'S' + i, x: (i % 4) * 1920, y: Math.floor(i / 4) * 1080,
        w: 1920, h: 1080, color: '#00e08a', include: true, card: h.defaultCard() }));
      h.open.mode = 'map';
      h.open.activeOutputId = o.id;
    }
    window.harness = h;
  })`;

function stats(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (n=${values.length}, load ${loadavg()[0]!.toFixed(1)})`;
}

await withBenchPage(async (page) => {
  page.setDefaultTimeout(300_000);
  // tsx keeps function names with a helper the page does not have.
  await page.evaluate('window.__name = (f) => f');
  console.log('Frame time of one render tick (drawing always, playing):');
  for (const scene of scenes) {
    await page.evaluate(setUpScene(scene, true));
    const times = await page.evaluate(async () => {
      const h = (window as unknown as { harness: Harness }).harness;
      h.preview.stop();
      h.vars.playing = true;
      const c = document.getElementById('preview') as HTMLCanvasElement;
      const g = c.getContext('2d')!;
      const out: number[] = [];
      let stamp = performance.now();
      for (let i = 0; i < 45; i += 1) {
        stamp += 40;
        const t0 = performance.now();
        h.preview.tick(stamp);
        g.getImageData(0, 0, 1, 1);
        const t1 = performance.now();
        if (i >= 5) out.push(t1 - t0);
        await new Promise((r) => setTimeout(r, 0));
      }
      return out;
    });
    console.log(`  ${scene}: ${stats(times)}`);
  }

  console.log('Pointer move to painted, dragging a surface on the 7680×2160 map (paused):');
  await page.evaluate(setUpScene('map 7680×2160, 8 surfaces', true));
  const latency = await page.evaluate(async () => {
    const h = (window as unknown as { harness: Harness }).harness;
    h.vars.playing = false;
    const c = document.getElementById('preview') as HTMLCanvasElement;
    const g = c.getContext('2d')!;
    const r = c.getBoundingClientRect();
    const at = (x: number, y: number) => ({ clientX: r.left + (x * r.width) / c.width, clientY: r.top + (y * r.height) / c.height, pointerId: 1, bubbles: true });
    await new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res)));
    c.dispatchEvent(new PointerEvent('pointerdown', at(2000, 300)));
    const out: number[] = [];
    for (let i = 0; i < 30; i += 1) {
      // A move arrives now; the page handles it when its thread is free and paints it at the next frame.
      const t0 = performance.now();
      await new Promise<void>((res) => setTimeout(() => {
        c.dispatchEvent(new PointerEvent('pointermove', at(2000 + (i % 2) * 200, 300)));
        requestAnimationFrame(() => { g.getImageData(0, 0, 1, 1); res(); });
      }, 0));
      out.push(performance.now() - t0);
      // The next move comes at a random moment of the frame cycle.
      await new Promise((res) => setTimeout(res, Math.random() * 30));
    }
    c.dispatchEvent(new PointerEvent('pointerup', at(2000, 300)));
    return out;
  });
  console.log(`  ${stats(latency)}`);

  console.log('Input wait while paused and idle on the 7680×2160 map (a task queued at random moments):');
  for (const skip of [false, true]) {
    await page.evaluate(setUpScene('map 7680×2160, 8 surfaces', skip));
    const waits = await page.evaluate(async () => {
      const h = (window as unknown as { harness: Harness }).harness;
      h.vars.playing = false;
      await new Promise((res) => setTimeout(res, 300));
      const out: number[] = [];
      for (let i = 0; i < 40; i += 1) {
        await new Promise((res) => setTimeout(res, Math.random() * 50));
        const t0 = performance.now();
        await new Promise<void>((res) => setTimeout(res, 0));
        out.push(performance.now() - t0);
      }
      return out;
    });
    console.log(`  ${skip ? 'drawing only on change' : 'redrawing every frame'}: ${stats(waits)}`);
  }
});
