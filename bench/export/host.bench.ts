// Export benchmark in the desktop host (WebKitGTK, GStreamer encoders): the
// Export panel's own buttons and the save dialog, end to end, from the click
// to the status text and to the file on disk; FFmpeg's libx264 on 250 frames
// of testsrc2 in the same run.
//   bench/export/run.sh host          PNGs, the card MP4 with beep (twice: the
//                                     first measures the AAC encoder's delay), the ZIP
//   bench/export/run.sh host-memory   peak memory of the web process for a long 2160p25 export
// CLIP_W, CLIP_H, CLIP_S change the clip; SKIP_PNG=1 leaves the stills out.
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { launchApp, type DesktopApp } from '../../e2e-desktop/desktopApp';

const row = (label: string, value: string) => console.log(`${label.padEnd(58)} ${value}`);
const load = () => `load ${loadavg().map((l) => l.toFixed(1)).join(' ')}`;

function ffmpegTestsrc2(): number {
  const started = performance.now();
  const run = spawnSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc2=size=1920x1080:rate=25', '-frames:v', '250', '-c:v', 'libx264', '-f', 'mp4', '-y', '/dev/null']);
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return performance.now() - started;
}

/** The web process of this app instance: the WebKitWebProcess whose TMPDIR is the app's own folder. */
function webProcess(app: DesktopApp): number | null {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== 'WebKitWebProces') continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`TMPDIR=${app.dir}`)) return Number(entry);
    } catch {
      // gone, or not ours
    }
  }
  return null;
}

/** Resident and peak resident memory of a process, in MB. */
function memory(pid: number): { rss: number; peak: number } {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = (name: string) => Number(new RegExp(`${name}:\\s+(\\d+) kB`).exec(status)?.[1] ?? NaN);
  return { rss: kb('VmRSS') / 1024, peak: kb('VmHWM') / 1024 };
}

/**
 * Clicks a button, answering the save dialog with target; ms from the click to
 * the final status, as the driver sees it (polled every 50 ms), and to the
 * file's last write on disk.
 */
async function timedClick(app: DesktopApp, id: string, target: string): Promise<{ ms: number; fileMs: number; status: string }> {
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript('document.getElementById("exportStatus").textContent = ""; return 0;');
  const clicked = Date.now();
  const started = performance.now();
  await app.driver.executeScript(`document.getElementById(${JSON.stringify(id)}).click();`);
  let status = '';
  await app.driver.wait(async () => {
    status = await app.driver.executeScript<string>('return document.getElementById("exportStatus").textContent;');
    return /saved|failed|No |zipped/.test(status);
  }, 3_600_000, 'no final status', 50);
  const ms = performance.now() - started;
  // The status comes when the file is handed to the host; the host writes it after that.
  let written = NaN;
  if (!/failed|No /.test(status)) {
    let size = -1;
    for (let tries = 0; tries < 600; tries++) {
      const stat = statSync(target, { throwIfNoEntry: false });
      if (stat && stat.size > 0 && stat.size === size) {
        written = stat.mtimeMs;
        break;
      }
      size = stat?.size ?? -1;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  return { ms, fileMs: written - clicked, status };
}

const settle = (app: DesktopApp, body: string) => app.driver.executeScript(`const b = window.__barsmith; ${body} b.updateView(); return 0;`);

async function startApp(): Promise<DesktopApp> {
  const app = await launchApp();
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
  await app.driver.executeScript('document.getElementById("newProject").click(); return 0;');
  return app;
}

const [clipW, clipH] = [Number(process.env.CLIP_W ?? 1920), Number(process.env.CLIP_H ?? 1080)];

async function exportFigures(): Promise<void> {
  const clipS = Number(process.env.CLIP_S ?? 10);
  const app = await startApp();
  try {
    // The card's sync flash brings the beep track.
    await settle(app, `Object.assign(b.state, { width: ${clipW}, height: ${clipH}, fps: 25, duration: ${clipS}, syncFlash: true });`);

    for (const [w, h] of (process.env.SKIP_PNG ? [] : [[1920, 1080], [7680, 2160]]) as [number, number][]) {
      await settle(app, `Object.assign(b.state, { width: ${w}, height: ${h} });`);
      const times: number[] = [];
      for (let i = 0; i < 3; i++) times.push((await timedClick(app, 'exportPng', join(app.dir, `still${i}.png`))).ms);
      times.sort((a, b) => a - b);
      row(`Host PNG ${w}×${h} default card, click to status (median of 3)`, `${times[1]!.toFixed(0)} ms (${load()})`);
    }

    await settle(app, `Object.assign(b.state, { width: ${clipW}, height: ${clipH} });`);
    for (const run of ['first: measures the AAC delay', 'second: delay cached']) {
      const target = join(app.dir, `card-${run.slice(0, 5)}.mp4`);
      const mp4 = await timedClick(app, 'exportMp4', target);
      const bytes = statSync(target, { throwIfNoEntry: false })?.size ?? 0;
      row(`Host MP4 ${clipS} s ${clipW}×${clipH} 25 fps card with beep (${run})`,
        `click→status ${(mp4.ms / 1000).toFixed(2)} s, click→file ${(mp4.fileMs / 1000).toFixed(2)} s, `
        + `${(clipS * 25_000 / mp4.ms).toFixed(1)} fps, ${(clipS * 1000 / mp4.ms).toFixed(2)}× realtime, ${(bytes / 1e6).toFixed(1)} MB (${load()})`);
      row('  status', mp4.status);
    }
    const ffmpegMs = ffmpegTestsrc2();
    row('FFmpeg libx264 default preset, 250 frames testsrc2 1080p25', `${(ffmpegMs / 1000).toFixed(2)} s, ${(250_000 / ffmpegMs).toFixed(1)} fps, ${(10_000 / ffmpegMs).toFixed(2)}× realtime (${load()})`);

    // Eight 1920×1080 surfaces on one output, then the project's ZIP.
    await app.driver.executeScript('document.getElementById("tabProject").click(); document.getElementById("addOutput").click(); return 0;');
    await settle(app, 'b.activeOutputId = b.state.project.outputs.at(-1).id;');
    await app.driver.executeScript('for (let i = 0; i < 8; i++) document.getElementById("addScreen").click(); return 0;');
    await settle(app, `
      const output = b.state.project.outputs.at(-1);
      Object.assign(output, { width: 7680, height: 4320 });
      output.screens.forEach((s, i) => Object.assign(s, { x: (i % 4) * 1920, y: Math.floor(i / 4) * 1080, w: 1920, h: 1080 }));
      b.activeOutputId = null;
    `);
    const surfaces = await app.driver.executeScript<number>('return window.__barsmith.state.project.outputs.reduce((n, o) => n + o.screens.length, 0);');
    const zip = await timedClick(app, 'exportAllCardsZip', join(app.dir, 'cards.zip'));
    row(`Host ZIP of ${surfaces} clean cards (8 at 1920×1080)`, `click→status ${(zip.ms / 1000).toFixed(2)} s, click→file ${(zip.fileMs / 1000).toFixed(2)} s — ${zip.status} (${load()})`);
  } finally {
    await app.quit();
  }
}

/**
 * Runs `work` while sampling the web process's resident memory every 100 ms;
 * its figures: before / peak sampled / the kernel's high-water mark.
 */
async function sampleMemory<T>(pid: number, work: () => Promise<T>): Promise<{ result: T; figures: string }> {
  const before = memory(pid);
  let sampled = before.rss;
  const timer = setInterval(() => {
    try { sampled = Math.max(sampled, memory(pid).rss); } catch { /* gone */ }
  }, 100);
  try {
    const result = await work();
    const after = memory(pid);
    return { result, figures: `${before.rss.toFixed(0)} / ${sampled.toFixed(0)} / ${after.peak.toFixed(0)} MB (+${(after.peak - before.rss).toFixed(0)} MB) (${load()})` };
  } finally {
    clearInterval(timer);
  }
}

/** Peak resident memory of the web process while one long clip is exported, sampled every 100 ms and from the kernel's high-water mark. */
async function memoryFigures(): Promise<void> {
  const clipS = Number(process.env.CLIP_S ?? 60);
  const [w, h] = [Number(process.env.CLIP_W ?? 3840), Number(process.env.CLIP_H ?? 2160)];
  const app = await startApp();
  try {
    await settle(app, `Object.assign(b.state, { width: ${w}, height: ${h}, fps: 25, duration: ${clipS}, syncFlash: true });`);
    const pid = webProcess(app);
    if (!pid) throw new Error('no web process found for this app');
    const target = join(app.dir, 'long.mp4');
    const { result, figures } = await sampleMemory(pid, () => timedClick(app, 'exportMp4', target));
    const bytes = statSync(target, { throwIfNoEntry: false })?.size ?? 0;
    row(`Host MP4 ${clipS} s ${w}×${h} 25 fps card with beep`, `click→file ${(result.fileMs / 1000).toFixed(1)} s, ${(bytes / 1e6).toFixed(1)} MB — ${result.status}`);
    row('  web process resident before / peak sampled / high-water', figures);
  } finally {
    await app.quit();
  }
}

/**
 * The same at the bitrate of the level table: the card compresses far below
 * it, so a patch of noise (eight pictures in turn, none like the one before)
 * on black goes through the page's exportMP4 on the automation hook, and the
 * file's bytes are read once more as the hand-off to the host does.
 * GStreamer's encoder does not hold the bitrate asked for (whole 2160p frames
 * of noise came out at 450 Mbit/s against 31), so the patch covers only
 * NOISE_AREA of the frame (default 0.076: 30 Mbit/s over 60 s, the table's 31).
 */
async function noiseMemoryFigures(): Promise<void> {
  const clipS = Number(process.env.CLIP_S ?? 60);
  const [w, h] = [Number(process.env.CLIP_W ?? 3840), Number(process.env.CLIP_H ?? 2160)];
  const area = Number(process.env.NOISE_AREA ?? 0.076);
  const [pw, ph] = [Math.round(w * Math.sqrt(area)), Math.round(h * Math.sqrt(area))];
  const app = await startApp();
  try {
    await app.driver.manage().setTimeouts({ script: 3_600_000 });
    const pid = webProcess(app);
    if (!pid) throw new Error('no web process found for this app');
    const started = performance.now();
    const { result, figures } = await sampleMemory(pid, () => app.run<{ bytes: number; audio: boolean; unknown: boolean } | { rejected: string }>(`
        const pictures = [];
        for (let i = 0; i < 8; i++) {
          const canvas = document.createElement('canvas');
          canvas.width = ${pw}; canvas.height = ${ph};
          const context = canvas.getContext('2d');
          const image = context.createImageData(${pw}, ${ph});
          const words = new Uint32Array(image.data.buffer);
          let state = 12345 + i;
          for (let n = 0; n < words.length; n++) { state = (Math.imul(state, 1664525) + 1013904223) >>> 0; words[n] = state | 0xff000000; }
          context.putImageData(image, 0, 0);
          pictures.push(canvas);
        }
        const result = await window.__barsmith.exportMP4({
          width: ${w}, height: ${h}, fps: 25, duration: ${clipS}, withBeep: true,
          draw: (context, time, width, height) => {
            context.fillStyle = '#000';
            context.fillRect(0, 0, width, height);
            context.drawImage(pictures[Math.round(time * 25) % 8], 0, 0);
          },
        });
        const handed = await result.blob.arrayBuffer();
        done({ bytes: handed.byteLength, audio: result.audio, unknown: result.audioDelayUnknown });
      `));
    const seconds = (performance.now() - started) / 1000;
    row(`Host exportMP4 ${clipS} s ${w}×${h} 25 fps, ${pw}×${ph} noise, with beep`, `${seconds.toFixed(0)} s — ${JSON.stringify(result)}`);
    if ('bytes' in result) row('  file bitrate', `${(result.bytes * 8 / clipS / 1e6).toFixed(1)} Mbit/s`);
    row('  web process resident before / peak sampled / high-water', figures);
  } finally {
    await app.quit();
  }
}

const figures = { memory: memoryFigures, 'memory-noise': noiseMemoryFigures } as Record<string, () => Promise<void>>;
await (figures[process.argv[2] ?? ''] ?? exportFigures)();
