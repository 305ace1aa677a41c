// The preview inside the real desktop host (build/barsmith under Xvfb), on the
// built editor itself:
// - frame time (median, 95th percentile) of the preview's display-frame
//   callback while playing, for the default card, a 3840×2160 card with every
//   element, and an eight-surface 7680×2160 output map; every callback is
//   followed by a one-pixel read-back so the drawing is rasterised before the
//   clock stops;
// - pointer-move-to-painted latency while dragging a surface on that map
//   (paused): a move is queued as a task, handled when the thread is free,
//   and painted by the next display frame. The press is a real one (xdotool),
//   so the drag holds a real pointer capture; the moves are queued by the page.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { appWindow, launchApp, repoRoot, type DesktopApp } from '../../e2e-desktop/desktopApp';
import { loadavg } from 'node:os';

const binary = join(repoRoot, 'build', 'barsmith');

function stats(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (n=${values.length}, load ${loadavg()[0]!.toFixed(1)})`;
}

const ready = (app: DesktopApp) =>
  app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);

// Every display-frame callback of the page is timed from here on (the
// preview asks for its next frame through the global function each time).
const timeFrames = `
  window.__frameTimes = [];
  window.__drawTimes = [];
  const original = window.requestAnimationFrame.bind(window);
  const canvas = document.getElementById('preview');
  const g = canvas.getContext('2d');
  window.requestAnimationFrame = (cb) => original((t) => {
    const t0 = performance.now();
    cb(t);
    const t1 = performance.now();
    g.getImageData(0, 0, 1, 1);
    window.__frameTimes.push(performance.now() - t0);
    window.__drawTimes.push(t1 - t0);
  });
`;

const scenes: Record<string, string> = {
  'default card': '',
  'card 3840×2160, every element': `
    Object.assign(b.state, { width: 3840, height: 2160, showSafe: true, showPixelCheck: true, showLevels: true,
      showFocusStars: true, syncFlash: true, title: 'STAGE LEFT WALL', animation: 'swipe' });
    b.state.overlays.push({ id: 1, type: 'text', text: 'SAMPLE TEXT', x: 0.5, y: 0.3, size: 0.05, color: '#ffffff', bgOn: true });
    b.updateView();
  `,
  'map 7680×2160, 8 surfaces': `
    document.getElementById('tabProject').click();
    b.activeOutputId = 1;
    const o = b.activeOutput();
    Object.assign(o, { width: 7680, height: 2160 });
    for (let i = 0; i < 8; i += 1) document.getElementById('addScreen').click();
    o.screens.forEach((s, i) => Object.assign(s, { x: (i % 4) * 1920, y: Math.floor(i / 4) * 1080, w: 1920, h: 1080 }));
    b.updateView();
  `,
};

async function openScene(scene: string): Promise<DesktopApp> {
  const app = await launchApp({ binary });
  await ready(app);
  // Large rasters take far more than the driver's usual 30 s for 45 frames.
  await app.driver.manage().setTimeouts({ script: 600_000 });
  await app.run(`
    const b = window.__barsmith;
    document.getElementById('newProject').click();
    ${scenes[scene]}
    await new Promise((r) => setTimeout(r, 500));
    ${timeFrames}
  `);
  return app;
}

console.log('Preview in the real host (build/barsmith, WebKitGTK under Xvfb; shared 2-core machine)');
console.log('Frame time of the display-frame callback while playing:');
// PREVIEW_BENCH_SKIP_FRAMES=1 measures only the drag latency.
for (const scene of process.env.PREVIEW_BENCH_SKIP_FRAMES ? [] : Object.keys(scenes)) {
  const app = await openScene(scene);
  try {
    const [times, drawing] = await app.run<[number[], number[]]>(`
      await new Promise((r) => setTimeout(r, 300));
      window.__frameTimes.length = 0;
      window.__drawTimes.length = 0;
      while (window.__frameTimes.length < 35) await new Promise((r) => setTimeout(r, 50));
      return [window.__frameTimes.slice(5, 35), window.__drawTimes.slice(5, 35)];
    `);
    // The split shows whether the time goes into issuing the drawing or into rasterising it.
    console.log(`  ${scene}: ${stats(times)}; of which the callback: ${stats(drawing)}`);
  } finally {
    await app.quit();
  }
}

console.log('Pointer move to painted, dragging a surface on the 7680×2160 map (paused):');
const app = await openScene('map 7680×2160, 8 surfaces');
try {
  await app.run("document.getElementById('playPause').click(); await new Promise((r) => setTimeout(r, 300));");
  // Press the real pointer on the second surface, at canvas (2500, 300).
  const win = appWindow();
  if (!win) throw new Error('no app window');
  const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', win.id], { encoding: 'utf8' });
  const [left, top] = [/X=(-?\d+)/, /Y=(-?\d+)/].map((re) => Number(re.exec(geometry)?.[1]));
  const [px, py] = await app.driver.executeScript<[number, number]>(`
    const c = document.getElementById('preview');
    const r = c.getBoundingClientRect();
    return [r.left + 2500 * r.width / c.width, r.top + 300 * r.height / c.height];
  `);
  execFileSync('xdotool', ['mousemove', '--sync', String(Math.round(left! + px)), String(Math.round(top! + py))]);
  execFileSync('xdotool', ['mousedown', '1']);
  // The press reaches the page on its own path: wait until it has selected the surface.
  await app.driver.wait(async () => app.driver.executeScript<boolean>(
    "return document.querySelectorAll('#screenList .list-row')[1]?.classList.contains('selected') === true;"), 90_000);
  const result = await app.run<{ latency: number[]; moved: boolean }>(`
    const b = window.__barsmith;
    const c = document.getElementById('preview');
    const g = c.getContext('2d');
    const r = c.getBoundingClientRect();
    const at = (x, y) => ({ clientX: r.left + (x * r.width) / c.width, clientY: r.top + (y * r.height) / c.height,
      pointerId: 1, bubbles: true, button: -1, buttons: 1, isPrimary: true, pointerType: 'mouse' });
    await new Promise((res) => setTimeout(res, 300));
    const surface = b.activeOutput().screens[1];
    const startX = surface.x;
    const out = [];
    for (let i = 0; i < 30; i += 1) {
      const t0 = performance.now();
      await new Promise((res) => setTimeout(() => {
        c.dispatchEvent(new PointerEvent('pointermove', at(2500 + ((i + 1) % 2) * 200, 300)));
        requestAnimationFrame(() => { g.getImageData(0, 0, 1, 1); res(); });
      }, 0));
      out.push(performance.now() - t0);
      // The next move comes at a random moment of the frame cycle.
      await new Promise((res) => setTimeout(res, Math.random() * 30));
    }
    c.dispatchEvent(new PointerEvent('pointermove', at(2700, 300)));
    return { latency: out, moved: surface.x !== startX };
  `);
  execFileSync('xdotool', ['mouseup', '1']);
  console.log(`  ${stats(result.latency)}${result.moved ? '' : ' (the surface did not move: figures are not of a drag)'}`);
} finally {
  await app.quit();
}
