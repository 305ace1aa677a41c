// The host's encoders in the desktop program, through the Export panel's
// buttons and the save dialog, beside FFmpeg's CLI with the same codec and
// settings on the same frames in the same run (the frames the host encoded,
// decoded back to raw RGBA first, so FFmpeg's time is its encode alone).
//   bench/export/run.sh encoders
// Prints each clip's time from the click to the status, FFmpeg's time, their
// ratio (host / FFmpeg; below 1 the host is faster) and the peak memory
// above idle of the host and of the web process during the export.
import { spawnSync } from 'node:child_process';
import { rmSync, statSync, writeFileSync } from 'node:fs';
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { launchApp, type DesktopApp } from '../../e2e-desktop/desktopApp';

const row = (label: string, value: string) => console.log(`${label.padEnd(44)} ${value}`);
const load = () => `load ${loadavg().map((l) => l.toFixed(1)).join(' ')}`;

function memory(pid: number): { rss: number; peak: number } {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = (name: string) => Number(new RegExp(`${name}:\\s+(\\d+) kB`).exec(status)?.[1] ?? NaN);
  return { rss: kb('VmRSS') / 1024, peak: kb('VmHWM') / 1024 };
}

/** Starts a new peak: the kernel's high-water mark goes back to the current size. */
function resetPeak(pid: number): void {
  try {
    writeFileSync(`/proc/${pid}/clear_refs`, '5');
  } catch {
    // not ours to reset: the peak then counts from the start
  }
}

interface Case {
  label: string;
  button: 'exportMp4' | 'exportMapMp4';
  format: 'mp4' | 'hap' | 'prores_hq';
  setup: string;
  width: number;
  height: number;
  /** FFmpeg's encoder and settings, as the host sets them. */
  ffmpeg: string[];
  container: string;
}

const x264 = (level: string, bitrate: number) => [
  '-vf', 'scale=out_color_matrix=bt709:out_range=tv:flags=bilinear+accurate_rnd', '-pix_fmt', 'yuv420p',
  '-c:v', 'libx264', '-preset', 'veryfast', '-profile:v', 'high', '-level', level, '-b:v', String(bitrate),
  '-maxrate', String(Math.round(bitrate * 1.5)), '-bufsize', String(bitrate * 2), '-bf', '0',
  '-x264-params', 'scenecut=0:keyint=50:min-keyint=50:open-gop=0',
];

const card = (w: number, h: number) => `
  document.getElementById('newProject').click();
  Object.assign(window.__barsmith.state, { width: ${w}, height: ${h}, fps: 25, duration: 10, syncFlash: false });
  window.__barsmith.updateView();`;

// Eight 1920 × 1080 surfaces side by side on a 7680 × 2160 output.
const map = `
  const set = (id, value, event) => { const f = document.getElementById(id); f.value = value; f.dispatchEvent(new Event(event, { bubbles: true })); };
  document.getElementById('newProject').click();
  const b = window.__barsmith;
  Object.assign(b.state, { fps: 25, duration: 10 });
  b.activeOutputId = 1;
  set('outWidth', '7680', 'change');
  set('outHeight', '2160', 'change');
  for (let i = 0; i < 8; i++) document.getElementById('addScreen').click();
  b.state.project.outputs[0].screens.forEach((s, i) => Object.assign(s, { x: (i % 4) * 1920, y: Math.floor(i / 4) * 1080, w: 1920, h: 1080 }));
  b.updateView();`;

const cases: Case[] = [
  { label: 'H.264 10 s 1920×1080 @ 25 card', button: 'exportMp4', format: 'mp4', setup: card(1920, 1080), width: 1920, height: 1080, ffmpeg: x264('4.0', 10_000_000), container: 'mp4' },
  { label: 'H.264 10 s 3840×2160 @ 25 card', button: 'exportMp4', format: 'mp4', setup: card(3840, 2160), width: 3840, height: 2160, ffmpeg: x264('5.1', 31_104_000), container: 'mp4' },
  { label: 'H.264 10 s 7680×2160 @ 25 map (8 surfaces)', button: 'exportMapMp4', format: 'mp4', setup: map, width: 7680, height: 2160, ffmpeg: x264('6.0', 62_208_000), container: 'mp4' },
  { label: 'HAP 10 s 3840×2160 @ 25 card', button: 'exportMp4', format: 'hap', setup: card(3840, 2160), width: 3840, height: 2160, ffmpeg: ['-c:v', 'hap', '-format', 'hap'], container: 'mov' },
  { label: 'ProRes 422 HQ 10 s 3840×2160 @ 25 card', button: 'exportMp4', format: 'prores_hq', setup: card(3840, 2160), width: 3840, height: 2160,
    ffmpeg: ['-vf', 'scale=out_color_matrix=bt709:out_range=tv:flags=bilinear+accurate_rnd', '-pix_fmt', 'yuv422p10le', '-c:v', 'prores_ks', '-profile:v', 'hq', '-vendor', 'apl0'], container: 'mov' },
];

async function timedExport(app: DesktopApp, c: Case, target: string): Promise<{ ms: number; status: string }> {
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript(`
    for (const id of ['exportFormat', 'exportMapFormat', 'exportProjectFormat']) {
      const select = document.getElementById(id);
      select.value = ${JSON.stringify(c.format)};
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }
    document.getElementById('exportStatus').textContent = '';`);
  const started = performance.now();
  await app.driver.executeScript(`document.getElementById(${JSON.stringify(c.button)}).click();`);
  let status = '';
  await app.driver.wait(async () => {
    status = await app.driver.executeScript<string>('return document.getElementById("exportStatus").textContent;');
    return /saved|failed|No |Not |Could/.test(status);
  }, 3_600_000, 'no final status', 50);
  return { ms: performance.now() - started, status };
}

function ffmpegEncode(c: Case, raw: string): number {
  const started = performance.now();
  const run = spawnSync('ffmpeg', ['-v', 'error', '-f', 'rawvideo', '-pix_fmt', 'rgba', '-s', `${c.width}x${c.height}`, '-r', '25', '-i', raw,
    ...c.ffmpeg, '-f', c.container, '-y', '/dev/null'], { stdio: ['ignore', 'ignore', 'pipe'] });
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return performance.now() - started;
}

async function main(): Promise<void> {
  const app = await launchApp();
  try {
    await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
    const { program } = app.processes();
    row('Case', 'host click→saved | FFmpeg | ratio | peak above idle: host, web process');
    // BARSMITH_EXPORT_BENCH_ONLY: only the cases whose label holds this text.
    const only = process.env.BARSMITH_EXPORT_BENCH_ONLY ?? '';
    for (const c of cases.filter((each) => each.label.includes(only))) {
      await app.driver.executeScript(c.setup);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const web = app.processes().web[0]!;
      const idle = { host: memory(program!).rss, web: memory(web).rss };
      resetPeak(program!);
      resetPeak(web);
      const target = join(app.dir, `bench.${c.container}`);
      const hosted = await timedExport(app, c, target);
      const peaks = { host: memory(program!).peak - idle.host, web: memory(web).peak - idle.web };
      const size = statSync(target, { throwIfNoEntry: false })?.size ?? 0;
      // The same frames, decoded back to RGBA, for FFmpeg.
      const raw = join(app.dir, 'frames.rgba');
      const decoded = spawnSync('ffmpeg', ['-v', 'error', '-i', target, '-map', '0:v', '-f', 'rawvideo', '-pix_fmt', 'rgba', '-y', raw]);
      if (decoded.status !== 0) throw new Error(decoded.stderr.toString());
      rmSync(target);
      const ffmpegMs = ffmpegEncode(c, raw);
      rmSync(raw);
      row(c.label, `${(hosted.ms / 1000).toFixed(1)} s | ${(ffmpegMs / 1000).toFixed(1)} s | ${(hosted.ms / ffmpegMs).toFixed(2)} | `
        + `${peaks.host.toFixed(0)} MB, ${peaks.web.toFixed(0)} MB | ${(size / 1e6).toFixed(0)} MB file (${load()})`);
      if (!/saved/.test(hosted.status)) row('  status', hosted.status);
    }
  } finally {
    await app.quit();
  }
}

await main();
