// Export benchmark in the desktop host (WebKitGTK, GStreamer encoders): the
// Export panel's own buttons and the save dialog, end to end, from the click
// to the status text; FFmpeg's libx264 on 250 frames of testsrc2 in the same run.
import { spawnSync } from 'node:child_process';
import { statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp, type DesktopApp } from '../../e2e-desktop/desktopApp';

const row = (label: string, value: string) => console.log(`${label.padEnd(58)} ${value}`);

function ffmpegTestsrc2(): number {
  const started = performance.now();
  const run = spawnSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc2=size=1920x1080:rate=25', '-frames:v', '250', '-c:v', 'libx264', '-f', 'mp4', '-y', '/dev/null']);
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return performance.now() - started;
}

/**
 * Clicks a button, answering the save dialog with target; ms from the click to
 * the final status, as the driver sees it (polled every 50 ms).
 */
async function timedClick(app: DesktopApp, id: string, target: string): Promise<{ ms: number; status: string }> {
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript('document.getElementById("exportStatus").textContent = ""; return 0;');
  const started = performance.now();
  await app.driver.executeScript(`document.getElementById(${JSON.stringify(id)}).click();`);
  let status = '';
  await app.driver.wait(async () => {
    status = await app.driver.executeScript<string>('return document.getElementById("exportStatus").textContent;');
    return /saved|failed|No /.test(status);
  }, 900_000, 'no final status', 50);
  return { ms: performance.now() - started, status };
}

const settle = (app: DesktopApp, body: string) => app.driver.executeScript(`const b = window.__barsmith; ${body} b.updateView(); return 0;`);

async function main(): Promise<void> {
  const app = await launchApp();
  try {
    await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
    await app.driver.executeScript('document.getElementById("newProject").click(); return 0;');
    // The clip's size and length can be changed for a probe (CLIP_W, CLIP_H, CLIP_S); the figures are of 1920×1080, 10 s.
    const [clipW, clipH, clipS] = [Number(process.env.CLIP_W ?? 1920), Number(process.env.CLIP_H ?? 1080), Number(process.env.CLIP_S ?? 10)];
    await settle(app, `Object.assign(b.state, { width: ${clipW}, height: ${clipH}, fps: 25, duration: ${clipS}, syncFlash: ${process.env.CLIP_FLASH === "1"} });`);

    for (const [w, h] of (process.env.SKIP_PNG ? [] : [[1920, 1080], [7680, 2160]]) as [number, number][]) {
      await settle(app, `Object.assign(b.state, { width: ${w}, height: ${h} });`);
      const times: number[] = [];
      for (let i = 0; i < 3; i++) times.push((await timedClick(app, 'exportPng', join(app.dir, `still${i}.png`))).ms);
      times.sort((a, b) => a - b);
      row(`Host PNG ${w}×${h} default card, click to status (median of 3)`, `${times[1]!.toFixed(0)} ms`);
    }

    await settle(app, `Object.assign(b.state, { width: ${clipW}, height: ${clipH} });`);
    const mp4 = await timedClick(app, 'exportMp4', join(app.dir, 'card.mp4'));
    const ffmpegMs = ffmpegTestsrc2();
    const bytes = statSync(join(app.dir, 'card.mp4'), { throwIfNoEntry: false })?.size ?? 0;
    row(`Host MP4 ${clipS} s ${clipW}×${clipH} 25 fps default card, click to status`, `${(mp4.ms / 1000).toFixed(2)} s, ${(clipS * 25_000 / mp4.ms).toFixed(1)} fps, ${(clipS * 1000 / mp4.ms).toFixed(2)}× realtime, ${(bytes / 1e6).toFixed(1)} MB`);
    row('  status', mp4.status);
    row('FFmpeg libx264 default preset, 250 frames testsrc2 1080p25', `${(ffmpegMs / 1000).toFixed(2)} s, ${(250_000 / ffmpegMs).toFixed(1)} fps, ${(10_000 / ffmpegMs).toFixed(2)}× realtime`);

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
    row(`Host ZIP of ${surfaces} clean cards (8 at 1920×1080), click to status`, `${(zip.ms / 1000).toFixed(2)} s — ${zip.status}`);
  } finally {
    await app.quit();
  }
}

await main();
