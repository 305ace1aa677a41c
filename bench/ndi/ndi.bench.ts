// Live NDI in the real host, in two parts, each run at every send cost of
// the fake NDI runtime (the milliseconds a real runtime spends compressing a
// frame inside its send call):
// - harness: the streaming client alone on the page draws default cards and
//   sends them to the fake runtime, which notes when each frame arrives.
//   Prints per scenario: delivered frames per second per source, frames the
//   client skipped, the 95th percentile interval between arrivals, the main
//   thread's share spent in frame ticks (drawing, read-back, hand-off) with
//   its parts per frame, and the resident memory of the host and the web
//   process at the start and the end;
// - editor: the real editor with a project of two 1920 × 1080 outputs, both
//   ticked, at 50 fps, in each view with the preview playing
//   (editorScenario.ts).
// Both print the window's WebDriver round trip and the page's 10 ms timer
// lateness, and a table of every run side by side at the end.
//
// BARSMITH_NDI_BENCH_SECONDS  seconds per scenario (default 30)
// BARSMITH_NDI_BENCH_ONLY     run only scenarios whose label contains this text
// BARSMITH_NDI_BENCH_SEND_MS  the send costs in ms, comma-separated (default 0,8,150)
// BARSMITH_NDI_BENCH_PARTS    "harness", "editor" or both (default)
// BARSMITH_NDI_BENCH_PAGE     "worker" (default: frames drawn in the frame
//                             worker, as the app does) or "main" (drawn on
//                             the page's main thread) or "worker-page" (drawn
//                             in the worker, sent by the page)
// BARSMITH_NDI_BENCH_PREVIEW=1 a playing preview beside the stream (a
//                             1920 × 1080 card drawn every display frame)
// BARSMITH_BINARY             the host to run (default build/barsmith)
// BARSMITH_WEB_EXTENSION=off  frames as requests, without the shared region
//
// The main thread's responsiveness is a 10 ms timer's lateness (p95, max):
// what an editor input would wait for while streaming.

import { readFileSync, readdirSync, existsSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { fakeNdiFolder, launchApp, repoRoot, type DesktopApp } from '../../e2e-desktop/desktopApp';
import { ndiHarnessScript } from '../../e2e-desktop/ndiPage/bundle';
import { percentile, runEditorScenario, sampleRoundTrips, type EditorView, type RunFigures } from './editorScenario';

interface Scenario {
  label: string;
  width: number;
  height: number;
  sources: number;
  fps: number;
}

const scenarios: Scenario[] = [
  { label: '1 × 1920×1080 @ 25', width: 1920, height: 1080, sources: 1, fps: 25 },
  { label: '1 × 1920×1080 @ 50', width: 1920, height: 1080, sources: 1, fps: 50 },
  { label: '2 × 1920×1080 @ 25', width: 1920, height: 1080, sources: 2, fps: 25 },
  { label: '2 × 1920×1080 @ 50', width: 1920, height: 1080, sources: 2, fps: 50 },
  { label: '1 × 3840×2160 @ 25', width: 3840, height: 2160, sources: 1, fps: 25 },
];

const seconds = Number(process.env.BARSMITH_NDI_BENCH_SECONDS ?? 30);
const only = process.env.BARSMITH_NDI_BENCH_ONLY ?? '';
const pagePath = ['main', 'worker-page'].includes(process.env.BARSMITH_NDI_BENCH_PAGE ?? '') ? process.env.BARSMITH_NDI_BENCH_PAGE! : 'worker';
const preview = process.env.BARSMITH_NDI_BENCH_PREVIEW === '1';
const binary = process.env.BARSMITH_BINARY ?? join(repoRoot, 'build', 'barsmith');
const sendCosts = (process.env.BARSMITH_NDI_BENCH_SEND_MS ?? '0,8,150').split(',').map(Number);
const parts = process.env.BARSMITH_NDI_BENCH_PARTS ?? 'harness,editor';

/** Resident memory in MB of the app's host and web process, found by the private temp folder they inherit. */
function residentMemory(app: DesktopApp): { host: number; web: number } {
  const out = { host: 0, web: 0 };
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const environ = readFileSync(`/proc/${pid}/environ`, 'latin1');
      if (!environ.split('\0').includes(`TMPDIR=${app.dir}`)) continue;
      const comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0) / 1024;
      if (comm === 'barsmith') out.host += rss;
      else if (comm.startsWith('WebKitWebProces')) out.web += rss;
    } catch {
      // the process ended, or is not ours to read
    }
  }
  return out;
}

interface PageFigures {
  shared: number;
  skipped: number;
  lastError: string;
  ticks: number;
  tickMs: number;
  drawMs: number;
  readMs: number;
  frames: number;
  wallMs: number;
  worker: { frames: number; drawMs: number; readMs: number; sendMs: number } | null;
  lateness: number[];
  skipTimes: number[];
  lateRuns: number;
  firstLatency?: { at: number; ms: number }[];
}

async function runScenario(scenario: Scenario, sendMs: number): Promise<{ lines: string[]; figures: RunFigures }> {
  const timesFile = join('/tmp', `barsmith-ndi-bench-${process.pid}-${Date.now()}.txt`);
  const app = await launchApp({
    binary,
    env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_QUIET: '1', BARSMITH_FAKE_NDI_TIMES: timesFile, BARSMITH_FAKE_NDI_SEND_MS: String(sendMs) },
  });
  try {
    await app.driver.wait(async () => (await app.driver.executeScript('return document.readyState')) === 'complete', 15_000);
    await app.driver.executeScript(await ndiHarnessScript());
    const before = residentMemory(app);
    const started = await app.run<unknown>(`
      const [width, height, sources, fps, pagePath, preview] = arguments;
      const h = window.__ndiHarness;
      const screens = Array.from({ length: sources }, (_, i) => ({
        id: i + 2, label: 'S' + (i + 1), x: 0, y: 0, w: width, h: height, color: '#00e08a', ndi: true, card: {},
      }));
      const state = h.normalizeState({ fps, duration: 10, project: { outputs: [{ id: 1, name: 'BENCH', width, height, screens }] } });
      const figures = { ticks: 0, tickMs: 0, drawMs: 0, readMs: 0, frames: 0, worker: null, lateness: [], lateRuns: 0 };
      if (preview) {
        // The editor's preview playing beside the stream: a 1920 × 1080 card
        // drawn on the page every display frame.
        const canvas = document.createElement('canvas');
        canvas.width = 1920;
        canvas.height = 1080;
        canvas.style.cssText = 'position:fixed;left:0;top:0;width:960px;height:540px;z-index:9';
        document.body.append(canvas);
        const context = canvas.getContext('2d');
        const card = h.normalizeState({ project: { outputs: [{ id: 1, name: 'P', width: 1920, height: 1080, screens: [{ id: 2, label: 'P', x: 0, y: 0, w: 1920, h: 1080, color: '#00e08a', card: {} }] }] } });
        const screen = card.project.outputs[0].screens[0];
        const t0 = performance.now();
        const drawPreview = () => {
          h.renderCard(context, h.deriveSurfaceCard(card, screen), ((performance.now() - t0) / 1000) % 10, {});
          requestAnimationFrame(drawPreview);
        };
        requestAnimationFrame(drawPreview);
      }
      // How late a 10 ms timer fires: the wait an input event would see.
      let due = performance.now() + 10;
      const probe = () => { const now = performance.now(); figures.lateness.push(now - due); due = now + 10; setTimeout(probe, 10); };
      setTimeout(probe, 10);
      const platform = {
        ...h.browserPlatform,
        // Every tick of the client's frame clock, timed whole.
        timers: {
          setTimeout: (fn, ms) => { const due = performance.now() + ms; return setTimeout(() => {
            const t0 = performance.now();
            // A run a whole period late: the clock leaves frames out.
            if (t0 - due >= 1000 / fps) figures.lateRuns += 1;
            fn();
            figures.tickMs += performance.now() - t0;
            figures.ticks += 1;
          }, ms); },
          clearTimeout: (handle) => clearTimeout(handle),
        },
        makeFrameWorker: pagePath !== 'main' ? () => {
          const w = h.browserPlatform.makeFrameWorker();
          if (pagePath === 'worker-page') w.sendFromWorker(false);
          figures.worker = w;
          // Tick to answer, per frame, for the first frames of the run.
          const frame = w.frame.bind(w);
          figures.firstLatency = [];
          w.frame = (id, t) => {
            const t0 = performance.now();
            const sent = frame(id, t);
            if (figures.firstLatency.length < 16) {
              const entry = { at: Math.round(t0 - (window.__bench?.t0 ?? t0)), ms: -1 };
              figures.firstLatency.push(entry);
              sent.then(() => { entry.ms = Math.round(performance.now() - t0); }, () => { entry.ms = -2; });
            }
            return sent;
          };
          return w;
        } : undefined,
        drawCard: (...args) => { const t0 = performance.now(); h.renderCard(...args); figures.drawMs += performance.now() - t0; },
        makeSurface: (w, hh) => {
          const surface = h.browserPlatform.makeSurface(w, hh);
          return { context: surface.context, pixels: () => {
            const t0 = performance.now(); const p = surface.pixels(); figures.readMs += performance.now() - t0; figures.frames += 1; return p;
          } };
        },
      };
      const client = h.createNdiClient(platform);
      const active = { open: true };
      client.init({ state, isActive: () => active.open, save: () => client.sync(), elements: {} });
      for (let i = 0; i < 100 && client.snapshot().runtimeFound === undefined; i++) await new Promise((r) => setTimeout(r, 50));
      window.__bench = { client, active, figures, t0: performance.now() };
      // When frames were skipped: start-up or steady state.
      figures.skipTimes = [];
      let lastSkipped = 0;
      setInterval(() => {
        const skipped = client.snapshot().skippedFrames;
        for (; lastSkipped < skipped; lastSkipped++) figures.skipTimes.push(performance.now() - window.__bench.t0);
      }, 50);
      return client.snapshot().runtimeFound;
    `, scenario.width, scenario.height, scenario.sources, scenario.fps, pagePath, preview);
    if (started !== true) throw new Error(`fake NDI runtime not found: ${JSON.stringify(started)}`);
    const trips = await sampleRoundTrips(app, seconds * 1000);
    const page = await app.run<PageFigures>(`
      const b = window.__bench;
      const s = b.client.snapshot();
      const worker = b.figures.worker ? { ...b.figures.worker.timings } : null;
      return { skipped: s.skippedFrames, shared: s.sharedFrames, lastError: s.lastNdiError, ...b.figures, worker, wallMs: performance.now() - b.t0 };
    `);
    const after = residentMemory(app);
    await app.run('window.__bench.active.open = false; window.__bench.client.sync();');

    // Arrivals per sender instance, skipping the first second (start-up).
    const arrivals = new Map<string, number[]>();
    for (const line of existsSync(timesFile) ? readFileSync(timesFile, 'utf8').trim().split('\n') : []) {
      const [instance, ns] = line.split(' ');
      if (!instance || !ns) continue;
      arrivals.set(instance, [...(arrivals.get(instance) ?? []), Number(ns) / 1e6]);
    }
    const lines: string[] = [];
    const fps: number[] = [];
    for (const [instance, times] of arrivals) {
      const settled = times.filter((t) => t >= times[0]! + 1000);
      const span = (settled.at(-1)! - settled[0]!) / 1000;
      const intervals = settled.slice(1).map((t, i) => t - settled[i]!);
      fps.push((settled.length - 1) / span);
      lines.push(`  source ${instance}: ${((settled.length - 1) / span).toFixed(1)} fps delivered, p95 interval ${percentile(intervals, 95).toFixed(1)} ms, max ${Math.max(...intervals).toFixed(1)} ms`);
    }
    const perFrame = (ms: number) => (page.frames ? ms / page.frames : 0).toFixed(1);
    const early = page.skipTimes.filter((ms) => ms < 2000).length;
    lines.push(`  skipped in the first 2 s ${early}, later ${page.skipTimes.length - early}${page.skipTimes.length - early > 0 ? ` (at ${page.skipTimes.filter((ms) => ms >= 2000).slice(0, 8).map((ms) => (ms / 1000).toFixed(1)).join(', ')} s)` : ''}`);
    if (page.firstLatency) lines.push(`  first frames, tick to answer (ms after start: ms): ${page.firstLatency.map((e) => `${e.at}:${e.ms}`).join(' ')}`);
    lines.push(`  timer ticks ${((1000 * page.ticks) / page.wallMs).toFixed(2)} per second, ${page.lateRuns} a period or more late; skipped ${page.skipped}, through the shared frame region ${page.shared}${page.lastError ? `, last error: ${page.lastError}` : ''}`);
    if (page.worker) {
      const w = page.worker;
      const each = (ms: number) => (w.frames ? ms / w.frames : 0).toFixed(1);
      lines.push(`  main thread in ticks ${((100 * page.tickMs) / page.wallMs).toFixed(0)} %; in the worker per frame: draw ${each(w.drawMs)} ms, read-back ${each(w.readMs)} ms, hand-off ${each(w.sendMs)} ms`);
    } else {
      lines.push(`  main thread in ticks ${((100 * page.tickMs) / page.wallMs).toFixed(0)} %; per frame: draw ${perFrame(page.drawMs)} ms, read-back ${perFrame(page.readMs)} ms, hand-off ${perFrame(page.tickMs - page.drawMs - page.readMs)} ms`);
    }
    const late = page.lateness.slice(Math.floor(page.lateness.length / 30));
    lines.push(`  main thread responsiveness: 10 ms timer late by p95 ${percentile(late, 95).toFixed(1)} ms, max ${Math.max(...late).toFixed(1)} ms`);
    lines.push(`  window round trip p50 ${percentile(trips, 50).toFixed(0)} ms, p95 ${percentile(trips, 95).toFixed(0)} ms, max ${Math.max(...trips).toFixed(0)} ms`);
    lines.push(`  RSS host ${before.host.toFixed(0)} → ${after.host.toFixed(0)} MB, web process ${before.web.toFixed(0)} → ${after.web.toFixed(0)} MB`);
    return { lines, figures: { fps, skipped: page.skipped, roundTripP95: percentile(trips, 95), timerLateP95: percentile(late, 95) } };
  } finally {
    await app.quit();
    rmSync(timesFile, { force: true });
  }
}

console.log(`NDI streaming in the real host (${binary.replace(`${repoRoot}/`, '')}), ${seconds} s per scenario, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
const summary: [string, RunFigures][] = [];
if (parts.includes('harness')) {
  console.log(`harness: frames drawn on the page's ${pagePath === 'main' ? 'main thread' : 'frame worker'}${pagePath === 'worker-page' ? ', sent by the page' : ''}${preview ? ', preview playing' : ''}`);
  for (const scenario of scenarios) {
    for (const sendMs of sendCosts) {
      const label = `harness ${scenario.label}, send ${sendMs} ms`;
      if (only && !label.includes(only)) continue;
      console.log(label);
      const { lines, figures } = await runScenario(scenario, sendMs);
      for (const line of lines) console.log(line);
      summary.push([label, figures]);
    }
  }
}
if (parts.includes('editor')) {
  for (const view of ['card', 'map', 'project'] as EditorView[]) {
    for (const sendMs of sendCosts) {
      const label = `editor ${view} view playing, 2 × 1920×1080 @ 50, send ${sendMs} ms`;
      if (only && !label.includes(only)) continue;
      console.log(`${label} (load ${loadavg()[0]!.toFixed(1)})`);
      const { lines, figures } = await runEditorScenario(binary, view, sendMs, seconds * 1000);
      for (const line of lines) console.log(line);
      summary.push([label, figures]);
    }
  }
}
console.log('\nrun | fps per source | skipped | round trip p95 ms | 10 ms timer late p95 ms');
for (const [label, f] of summary) {
  console.log(`${label} | ${f.fps.map((x) => x.toFixed(1)).join(' / ')} | ${f.skipped} | ${f.roundTripP95.toFixed(0)} | ${f.timerLateP95.toFixed(1)}`);
}
console.log(`load average at the end ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
