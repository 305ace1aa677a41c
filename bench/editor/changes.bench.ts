// The editor's path of change, measured on the built editor in Debian's
// Chromium and in the real host (build/barsmith under Xvfb):
// - display frames the paused, idle preview draws in 5 s, and what its
//   display-frame callback costs meanwhile, on the default card and on the
//   eight-surface 7680 × 2160 map;
// - pointer move → painted while dragging a surface on that map (paused);
// - the input wait of a keystroke in the title of a project holding a 2 MB
//   logo: the input handler itself (edit, store write, subscribers), and to
//   the next painted frame;
// - the memory 200 steps of history add to that project.
// BENCH_DIST (a built dist/ folder) and BENCH_BINARY (a built program) point
// it at another build, to compare before and after a change; where a build
// has no history the last figure is left out.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serveDist } from '../../e2e/distServer';
import { appWindow, launchApp, repoRoot } from '../../e2e-desktop/desktopApp';
import { chromiumArgs } from '../browserPage';

interface Target {
  name: string;
  /** Runs an async script body (`return` gives its result) in a freshly started editor. */
  open<T>(body: string): Promise<T>;
  /** Runs an async script body in the editor as it is. */
  run<T>(body: string): Promise<T>;
  /** A real press of the left button at client point (x, y), or its release. */
  press(x: number, y: number): Promise<void>;
  release(): Promise<void>;
  /** Bytes of memory the page's engine holds now, after collecting garbage where it can. */
  memory(): Promise<number>;
  close(): Promise<void>;
}

const fmt = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (n=${values.length})`;
};

const newProject = `
  document.getElementById('newProject').click();
  await new Promise((r) => setTimeout(r, 300));
  const b = window.__barsmith;
`;

const mapScene = `
  document.getElementById('tabProject').click();
  b.activeOutputId = 1;
  const o = b.activeOutput();
  Object.assign(o, { width: 7680, height: 2160 });
  for (let i = 0; i < 8; i += 1) document.getElementById('addScreen').click();
  o.screens.forEach((s, i) => Object.assign(s, { x: (i % 4) * 1920, y: Math.floor(i / 4) * 1080, w: 1920, h: 1080 }));
  b.updateView();
`;

const logoScene = `
  const bytes = new Uint8Array(1536 * 1024);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 2654435761) >>> 24;
  let binary = '';
  for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
  b.state.overlays.push({ id: 1, type: 'image', name: 'logo.png', dataURL: 'data:image/png;base64,' + btoa(binary), x: 0.5, y: 0.7, scale: 0.15 });
  b.updateView();
`;

const pause = `
  if (document.getElementById('playPause').textContent === 'Pause') document.getElementById('playPause').click();
  await new Promise((r) => setTimeout(r, 500));
`;

/** Counts the display frames in which the preview canvas was drawn on, and times every frame callback. */
const countDraws = `
  const c = document.getElementById('preview');
  const g = c.getContext('2d');
  let drew = false;
  for (const name of ['fillRect', 'fill', 'stroke', 'drawImage', 'fillText', 'clearRect', 'strokeRect']) {
    const original = g[name].bind(g);
    g[name] = (...args) => { drew = true; return original(...args); };
  }
  const frames = { drawn: 0, callbacks: [] };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const t0 = performance.now();
    cb(t);
    frames.callbacks.push(performance.now() - t0);
    if (drew) frames.drawn += 1;
    drew = false;
  });
  await new Promise((r) => setTimeout(r, 300));
  frames.drawn = 0;
  frames.callbacks.length = 0;
  await new Promise((r) => setTimeout(r, 5000));
  return { drawn: frames.drawn, callbacks: frames.callbacks };
`;

async function idle(target: Target, scene: string, label: string): Promise<void> {
  const result = await target.open<{ drawn: number; callbacks: number[] }>(`${newProject}${scene}${pause}${countDraws}`);
  console.log(`  ${label}: ${result.drawn} frames drawn in 5 s of ${result.callbacks.length}; frame callback ${fmt(result.callbacks)}`);
}

async function drag(target: Target): Promise<void> {
  const [x, y] = await target.open<[number, number]>(`${newProject}${mapScene}${pause}
    const c = document.getElementById('preview');
    const r = c.getBoundingClientRect();
    return [r.left + 2500 * r.width / c.width, r.top + 300 * r.height / c.height];
  `);
  await target.press(x, y);
  const result = await target.run<{ latency: number[]; moved: boolean }>(`
    const b = window.__barsmith;
    for (let i = 0; i < 600 && !document.querySelectorAll('#screenList .list-row')[1]?.classList.contains('selected'); i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    const c = document.getElementById('preview');
    const g = c.getContext('2d');
    const r = c.getBoundingClientRect();
    const at = (x, y) => ({ clientX: r.left + (x * r.width) / c.width, clientY: r.top + (y * r.height) / c.height,
      pointerId: 1, bubbles: true, button: -1, buttons: 1, isPrimary: true, pointerType: 'mouse' });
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
      await new Promise((res) => setTimeout(res, Math.random() * 30));
    }
    c.dispatchEvent(new PointerEvent('pointermove', at(2700, 300)));
    return { latency: out, moved: surface.x !== startX };
  `);
  await target.release();
  console.log(`  drag a surface on the 7680 × 2160 map, move → painted: ${fmt(result.latency)}${result.moved ? '' : ' (nothing moved)'}`);
}

async function keystrokes(target: Target): Promise<void> {
  const result = await target.open<{ handler: number[]; painted: number[]; stored: boolean }>(`${newProject}${logoScene}${pause}
    const title = document.getElementById('title');
    title.focus();
    const handler = [];
    const painted = [];
    for (let i = 0; i < 21; i++) {
      title.value += String.fromCharCode(65 + (i % 26));
      const t0 = performance.now();
      title.dispatchEvent(new Event('input', { bubbles: true }));
      const t1 = performance.now();
      await new Promise((r) => requestAnimationFrame(() => r()));
      if (i > 0) { handler.push(t1 - t0); painted.push(performance.now() - t0); }
      await new Promise((r) => setTimeout(r, 40));
    }
    const stored = (localStorage.getItem('barsmith-proj-' + b.currentProjectId) || '').includes(title.value);
    return { handler, painted, stored };
  `);
  console.log(`  keystroke in Title, project with a 2 MB logo: handler ${fmt(result.handler)}; to painted ${fmt(result.painted)}${result.stored ? '' : ' (not stored)'}`);
}

async function historyMemory(target: Target): Promise<void> {
  const hasHistory = await target.open<boolean>(`${newProject}${logoScene} return document.getElementById('undoButton') !== null;`);
  if (!hasHistory) {
    console.log('  history memory: this build has no history');
    return;
  }
  const before = await target.memory();
  const steps = await target.run<number>(`
    const b = window.__barsmith;
    const scale = document.querySelectorAll('#overlayList input[type=range]')[0];
    for (let i = 0; i < 200; i++) {
      scale.value = String(0.1 + (i % 50) / 100);
      scale.dispatchEvent(new Event('input', { bubbles: true }));
      scale.dispatchEvent(new Event('change', { bubbles: true }));
    }
    return 200;
  `);
  const after = await target.memory();
  const title = await target.run<string>(`return document.getElementById('undoButton').title;`);
  console.log(`  ${steps} steps of history with a 2 MB logo: memory ${((after - before) / 1e6).toFixed(1)} MB more (${title})`);
}

async function chromiumTarget(): Promise<Target> {
  const dist = resolve(process.env.BENCH_DIST ?? join(repoRoot, 'dist'));
  const { server, url } = await serveDist(dist);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium', args: [...chromiumArgs, '--js-flags=--expose-gc', '--enable-precise-memory-info'],
  });
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  page.setDefaultTimeout(600_000);
  await page.goto(url, { waitUntil: 'load' });
  return {
    name: `Chromium (${dist})`,
    open: async <T>(body: string) => {
      await page.reload({ waitUntil: 'load' });
      return page.evaluate(`(async () => { ${body} })()`) as Promise<T>;
    },
    run: <T>(body: string) => page.evaluate(`(async () => { ${body} })()`) as Promise<T>,
    press: async (x, y) => { await page.mouse.move(x, y); await page.mouse.down(); },
    release: () => page.mouse.up(),
    memory: () => page.evaluate(async () => {
      const w = window as unknown as { gc(): void };
      for (let i = 0; i < 3; i++) { w.gc(); await new Promise((r) => setTimeout(r, 100)); }
      return (performance as unknown as { memory: { usedJSHeapSize: number } }).memory.usedJSHeapSize;
    }),
    close: async () => { await browser.close(); server.close(); },
  };
}

/** Resident memory of the web processes, in bytes. */
function webProcessMemory(): number {
  let total = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1];
      total += Number(rss ?? 0) * 1024;
    } catch {
      // The process ended meanwhile.
    }
  }
  return total;
}

async function hostTarget(): Promise<Target> {
  const binary = resolve(process.env.BENCH_BINARY ?? join(repoRoot, 'build', 'barsmith'));
  let app = await launchApp({ binary });
  const ready = async () => {
    await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
    await app.driver.manage().setTimeouts({ script: 600_000 });
  };
  await ready();
  const origin = () => {
    const win = appWindow();
    if (!win) throw new Error('no app window');
    const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', win.id], { encoding: 'utf8' });
    return [/X=(-?\d+)/, /Y=(-?\d+)/].map((re) => Number(re.exec(geometry)?.[1])) as [number, number];
  };
  return {
    name: `host (${binary})`,
    open: async <T>(body: string) => {
      // A fresh program for every scene, as a user starts it.
      await app.quit();
      app = await launchApp({ binary });
      await ready();
      return app.run<T>(body);
    },
    run: <T>(body: string) => app.run<T>(body),
    press: async (x, y) => {
      const [left, top] = origin();
      execFileSync('xdotool', ['mousemove', '--sync', String(Math.round(left + x)), String(Math.round(top + y))]);
      execFileSync('xdotool', ['mousedown', '1']);
    },
    release: async () => { execFileSync('xdotool', ['mouseup', '1']); },
    memory: async () => {
      await new Promise((r) => setTimeout(r, 3000));
      return webProcessMemory();
    },
    close: () => app.quit(),
  };
}

const only = process.env.BENCH_TARGET;
for (const make of [chromiumTarget, hostTarget]) {
  if (only && !make.name.toLowerCase().startsWith(only)) continue;
  const target = await make();
  try {
    console.log(`${target.name} — load ${loadavg()[0]!.toFixed(1)}`);
    await idle(target, '', 'paused, idle, default card');
    await idle(target, mapScene, 'paused, idle, 7680 × 2160 map with 8 surfaces');
    await drag(target);
    await keystrokes(target);
    await historyMemory(target);
  } finally {
    await target.close();
  }
}
