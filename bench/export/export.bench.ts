// Export benchmark in Chromium: a 10 s 1080p25 default card as MP4 (whole
// export, and where its time goes), FFmpeg's libx264 on 250 frames of
// testsrc2 in the same run, PNG stills end to end, the ZIP of eight clean
// cards, and the peak memory of a 60 s 2160p25 export.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { withBenchPage } from '../browserPage';

const longClip = !process.argv.includes('--no-long');
const onlyLong = process.argv.includes('--only-long');

interface PageApi {
  exp: typeof import('../../frontend/export/index');
  render: typeof import('../../frontend/render/index');
  project: typeof import('../../frontend/project/index');
}
declare global { interface Window { bench: PageApi } }

async function loadModules(page: Page): Promise<void> {
  // tsx names the functions it compiles through a helper the page lacks.
  await page.evaluate('window.__name = (f) => f');
  await page.evaluate(`Promise.all([import('/export/index.ts'), import('/render/index.ts'), import('/project/index.ts')])
    .then(([exp, render, project]) => { window.bench = { exp, render, project }; })`);
}

/** Resident memory of a process and all its descendants, in bytes. */
function treeRss(root: number): number {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(entry)]);
    } catch { /* gone */ }
  }
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop()!;
    try {
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1];
      total += Number(rss ?? 0) * 1024;
    } catch { /* gone */ }
    stack.push(...(children.get(pid) ?? []));
  }
  return total;
}

function ffmpegTestsrc2(): number {
  const started = performance.now();
  const run = spawnSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc2=size=1920x1080:rate=25', '-frames:v', '250', '-c:v', 'libx264', '-f', 'mp4', '-y', '/dev/null']);
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return performance.now() - started;
}

const row = (label: string, value: string) => console.log(`${label.padEnd(58)} ${value}`);

async function shortFigures(page: Page): Promise<void> {
  // The whole MP4 export of the default card, as the card button runs it.
  const mp4 = await page.evaluate(async () => {
    const { exp, render } = window.bench;
    const card = render.makeCard({ width: 1920, height: 1080, fps: 25, duration: 10 });
    const started = performance.now();
    const result = await exp.exportMP4({
      width: 1920, height: 1080, fps: 25, duration: 10, withBeep: false,
      draw: (c, t, w, h) => render.renderCard(c, { ...card, width: w, height: h }, t, {}),
    });
    return { ms: performance.now() - started, bytes: result.blob.size };
  });
  const ffmpegMs = ffmpegTestsrc2();
  row('MP4 10 s 1080p25 default card (250 frames), whole export', `${(mp4.ms / 1000).toFixed(2)} s, ${(250_000 / mp4.ms).toFixed(1)} fps, ${(10_000 / mp4.ms).toFixed(2)}× realtime, ${(mp4.bytes / 1e6).toFixed(1)} MB`);
  row('FFmpeg libx264 default preset, 250 frames testsrc2 1080p25', `${(ffmpegMs / 1000).toFixed(2)} s, ${(250_000 / ffmpegMs).toFixed(1)} fps, ${(10_000 / ffmpegMs).toFixed(2)}× realtime`);

  // Where the export's time goes: each stage alone over the same 250 frames.
  const stages = await page.evaluate(async () => {
    const { exp, render } = window.bench;
    const card = render.makeCard({ width: 1920, height: 1080, fps: 25, duration: 10 });
    const { canvas, context } = exp.browserCanvas(1920, 1080);
    let t0 = performance.now();
    for (let k = 0; k < 250; k++) render.renderCard(context, card, k / 25, {});
    const draw = performance.now() - t0;
    t0 = performance.now();
    for (let k = 0; k < 250; k++) {
      render.renderCard(context, card, k / 25, {});
      new VideoFrame(canvas, { timestamp: k * 40_000, duration: 40_000 }).close();
    }
    const frame = performance.now() - t0 - draw;
    // Encoding alone: one frame made once and submitted 250 times.
    const source = new VideoFrame(canvas, { timestamp: 0 });
    const encoder = new VideoEncoder({ output: () => {}, error: () => {} });
    encoder.configure({ codec: 'avc1.640028', width: 1920, height: 1080, bitrate: 10_000_000, framerate: 25 });
    t0 = performance.now();
    for (let k = 0; k < 250; k++) {
      const f = new VideoFrame(source, { timestamp: k * 40_000, duration: 40_000 });
      encoder.encode(f, { keyFrame: k % 50 === 0 });
      f.close();
      while (encoder.encodeQueueSize > 4) await exp.yieldToEventLoop();
    }
    await encoder.flush();
    const encode = performance.now() - t0;
    encoder.close();
    source.close();
    return { draw, frame, encode };
  });
  row('  of which: renderCard, 250 frames', `${(stages.draw / 250).toFixed(1)} ms/frame`);
  row('  of which: new VideoFrame(canvas), 250 frames', `${(stages.frame / 250).toFixed(1)} ms/frame`);
  row('  of which: H.264 encode of a ready frame, 250 frames', `${(stages.encode / 250).toFixed(1)} ms/frame`);

  // PNG stills end to end: draw, encode, blob.
  for (const [w, h] of [[1920, 1080], [7680, 2160]] as const) {
    const ms = await page.evaluate(async ([w, h]) => {
      const { exp, render } = window.bench;
      const card = render.makeCard({ width: w, height: h });
      const times: number[] = [];
      for (let i = 0; i < 5; i++) {
        const t0 = performance.now();
        const blob = await exp.exportPNG(w, h, (c) => render.renderCard(c, card, 3.48, {}));
        if (!blob) throw new Error('no PNG');
        times.push(performance.now() - t0);
      }
      return times.sort((a, b) => a - b)[2]!;
    }, [w, h] as const);
    row(`PNG still ${w} × ${h}, end to end (median of 5)`, `${ms.toFixed(0)} ms`);
  }

  // The ZIP job over eight 1920 × 1080 surfaces.
  const zip = await page.evaluate(async () => {
    const { exp, project } = window.bench;
    const screens = Array.from({ length: 8 }, (_, i) => ({ id: i + 1, label: `S${i}`, x: 0, y: 0, w: 1920, h: 1080, color: '#ffffff', include: true, card: { title: `SURFACE ${i}` } }));
    project.loadState({ project: { outputs: [{ id: 1, name: 'OUT', width: 1920, height: 1080, screens }] } });
    let bytes = 0;
    const jobs = exp.makeExportJobs({
      state: project.state, activeOutput: () => null, editingSurface: () => null, resolveActiveCard: () => project.state, playhead: () => 0,
      saveBlob: async (blob) => { bytes = blob.size; return { kind: 'downloaded' }; }, safeFileName: (t) => t.replace(/[^A-Za-z0-9_-]+/g, '_') || 'card',
      exportPNG: exp.exportPNG, exportMP4: exp.exportMP4, zipFiles: exp.zipFiles,
    }, { status: () => {}, progress: () => {} });
    const t0 = performance.now();
    await jobs.exportAllCardsZip();
    return { ms: performance.now() - t0, bytes };
  });
  row('ZIP of eight 1920 × 1080 clean cards, end to end', `${(zip.ms / 1000).toFixed(2)} s, ${(zip.bytes / 1e6).toFixed(1)} MB`);
}

await withBenchPage(async (page, browser) => {
  await loadModules(page);
  console.log(`Chromium ${browser.version()}, ${execFileSync('nproc').toString().trim()} cores`);

  if (!onlyLong) await shortFigures(page);

  if (longClip) {
    // Peak resident memory of the whole browser while a 60 s 2160p25 clip is built.
    // Chromium runs as children of this process (with the dev server in it).
    const pid = process.pid;
    const baseline = treeRss(pid);
    let peak = baseline;
    const sampler = setInterval(() => { peak = Math.max(peak, treeRss(pid)); }, 250);
    const long = await page.evaluate(async () => {
      const { exp, render } = window.bench;
      const card = render.makeCard({ width: 3840, height: 2160, fps: 25, duration: 60 });
      const t0 = performance.now();
      const result = await exp.exportMP4({
        width: 3840, height: 2160, fps: 25, duration: 60, withBeep: false,
        draw: (c, t, w, h) => render.renderCard(c, { ...card, width: w, height: h }, t, {}),
      });
      return { ms: performance.now() - t0, bytes: result.blob.size };
    });
    clearInterval(sampler);
    row('MP4 60 s 2160p25 (1500 frames), whole export', `${(long.ms / 1000).toFixed(1)} s, ${(1_500_000 / long.ms).toFixed(1)} fps, ${(long.bytes / 1e6).toFixed(0)} MB`);
    row('  peak resident memory, Chromium and this runner together', `${(peak / 1e6).toFixed(0)} MB (${(baseline / 1e6).toFixed(0)} MB before)`);
  }
});
