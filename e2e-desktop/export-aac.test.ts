import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { launchApp, repoRoot, type DesktopApp } from './desktopApp';

// The desktop program encodes the beep as AAC with the host's encoder
// (libavcodec's): every beep must start on its flash frame. The clip goes
// through the Export panel's button and the save dialog.

let app: DesktopApp;

beforeAll(async () => {
  app = await launchApp();
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
});

afterAll(async () => {
  await app?.quit();
});

async function screenshot(name: string): Promise<void> {
  const dir = join(repoRoot, 'test-results', 'desktop');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, `${name}.png`), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
}

const status = () => app.driver.executeScript<string>('return document.getElementById("exportStatus").textContent;');

// An MP4 as the session's first media work (no beep played yet): with the
// web view's encoders (WebKitGTK 2.50) it took the web process down unless
// the export started GStreamer itself, and GStreamer handed frame 201
// (8.04 s) back stamped 1 µs early. The host's encoder must do as well.
it('a 9 s MP4 without beep as the first media work of the session', { timeout: 180_000 }, async () => {
  await app.driver.executeScript(`
    document.getElementById('newProject').click();
    Object.assign(window.__barsmith.state, { width: 320, height: 180, fps: 25, duration: 9, syncFlash: false });
    window.__barsmith.updateView();
  `);
  const target = join(app.dir, 'first.mp4');
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript('document.getElementById("exportMp4").click();');
  await app.driver.wait(async () => /saved|failed|No /.test(await status()), 160_000, 'the clip was not saved', 250);
  expect(await status()).toMatch(/^MP4 saved \(\d+\.\d MB\) as first\.mp4\.$/);
  const frames = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'stream=nb_frames', '-of', 'csv=p=0', target], { encoding: 'utf8' }).trim();
  expect(frames).toBe('225');
});

it('the hook carries both export routines', async () => {
  expect(await app.run('done([typeof window.__barsmith.exportPNG, typeof window.__barsmith.exportMP4]);')).toEqual(['function', 'function']);
});

it('a card PNG through its button and the save dialog', async () => {
  await app.driver.executeScript(`
    document.getElementById('newProject').click();
    Object.assign(window.__barsmith.state, { title: 'Desk', width: 640, height: 360, fps: 25, duration: 3, syncFlash: true });
    window.__barsmith.updateView();
  `);
  const target = join(app.dir, 'still.png');
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript('document.getElementById("exportPng").click();');
  await app.driver.wait(async () => /saved|failed|No /.test(await status()), 30_000);
  await screenshot('export-png-done');
  expect(await status()).toBe('PNG saved as still.png.');
  const size = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_name,width,height', '-of', 'csv=p=0', target], { encoding: 'utf8' }).trim();
  expect(size).toBe('png,640,360');
});

// Filled by the export below, read by the onset check after it.
let flashes: number[] = [];
let samples = new Float32Array(0);

it('a 3 s 25 fps clip with the sync beep: 75 frames, AAC 48 kHz mono holding the whole beep, flashes on whole seconds', { timeout: 320_000 }, async () => {
  const target = join(app.dir, 'sync.mp4');
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript('document.getElementById("exportMp4").click();');
  // While it runs: the buttons are off and the bar shows.
  expect(await app.driver.executeScript('return [document.getElementById("exportPng").disabled, document.getElementById("exportProgress").hidden];')).toEqual([true, false]);
  await screenshot('export-mp4-running');
  await app.driver.wait(async () => /saved|failed|No /.test(await status()), 300_000, 'the clip was not saved', 250);
  await screenshot('export-mp4-done');
  // The encoder's delay was measured: no note that the beeps may lag.
  expect(await status()).toMatch(/^MP4 saved \(\d+\.\d MB\) as sync\.mp4 with beep track\.$/);
  expect(await app.driver.executeScript('return document.getElementById("exportMp4").disabled;')).toBe(false);

  const info = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', target], { encoding: 'utf8' })) as { streams: Record<string, string | number>[] };
  expect(info.streams.map((s) => [s.codec_type, s.codec_name])).toEqual([['video', 'h264'], ['audio', 'aac']]);
  expect(info.streams[0]).toMatchObject({ nb_frames: '75', width: 640, height: 360 });
  expect(info.streams[1]).toMatchObject({ sample_rate: '48000', channels: 1 });
  const decoded = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v', '-show_entries', 'stream=nb_read_frames', '-of', 'csv=p=0', target], { encoding: 'utf8' }).trim();
  expect(decoded).toBe('75');

  // Flash frames: the card's white band over the top 4 % of the picture, full width.
  const video = execFileSync('ffmpeg', ['-v', 'error', '-i', target, '-vf', 'crop=640:8:0:2', '-f', 'rawvideo', '-pix_fmt', 'gray', '-'], { maxBuffer: 16 << 20 });
  const white = (k: number) => video.subarray(k * 640 * 8, (k + 1) * 640 * 8).every((v) => v > 235);
  flashes = Array.from({ length: 75 }, (_, k) => k).filter(white);
  expect(flashes).toEqual([0, 25, 50]);

  const pcm = execFileSync('ffmpeg', ['-v', 'error', '-i', target, '-map', '0:a', '-f', 'f32le', '-ac', '1', '-ar', '48000', '-'], { maxBuffer: 64 << 20 });
  samples = new Float32Array(pcm.buffer, pcm.byteOffset, pcm.length / 4);
  copyFileSync(target, join(repoRoot, 'test-results', 'desktop', 'export-sync.mp4'));
  // The whole beep (3 s less 0.1 s) is in the file, however many samples the encoder keeps back at its end.
  expect(samples.length).toBeGreaterThanOrEqual(139_200);
});

// The AAC encoder puts its priming (1024 samples for libavcodec's) ahead of
// the beep; the host says how much when the encoder opens, and the export
// skips it with an edit list, which FFmpeg honours.
it('every beep onset within 1 ms of its flash', () => {
  expect(flashes).toEqual([0, 25, 50]);
  // Beep onsets: the first sample of each burst that rises above the noise.
  const offsets = flashes.map((k) => {
    const flashTime = k / 25;
    let onset = Math.max(0, Math.round((flashTime - 0.2) * 48_000));
    while (onset < samples.length && Math.abs(samples[onset]!) < 0.01) onset++;
    return Math.round((onset / 48_000 - flashTime) * 1e6) / 1e6;
  });
  for (const offset of offsets) expect(Math.abs(offset), `beep offsets ${offsets.join(', ')} s`).toBeLessThanOrEqual(0.001);
});

// At 29.97 each second's flash and beep fall on the frame nearest it (frames
// 30 and 60, at 1.001 and 2.002 s), and the file runs at exactly 30000/1001.
it('a 3 s 29.97 clip with the sync beep: 90 frames at 30000/1001, every beep onset within 1 ms of its flash frame', { timeout: 320_000 }, async () => {
  // The FPS choice as the user makes it (WebDriver cannot click an option of a scrolled panel).
  await app.driver.executeScript(`
    const fps = document.getElementById('fps');
    fps.value = '29.97';
    fps.dispatchEvent(new Event('input', { bubbles: true }));
  `);
  expect(await app.driver.executeScript('return window.__barsmith.state.fps;')).toBe(29.97);
  const target = join(app.dir, 'sync2997.mp4');
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript('document.getElementById("exportMp4").click();');
  await app.driver.wait(async () => /saved|failed|No /.test(await status()), 300_000, 'the clip was not saved', 250);
  expect(await status()).toMatch(/^MP4 saved \(\d+\.\d MB\) as sync2997\.mp4 with beep track\.$/);

  const info = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', target], { encoding: 'utf8' })) as { streams: Record<string, string | number>[] };
  expect(info.streams[0]).toMatchObject({ codec_type: 'video', nb_frames: '90', r_frame_rate: '30000/1001', avg_frame_rate: '30000/1001' });
  expect(info.streams[1]).toMatchObject({ codec_type: 'audio', sample_rate: '48000' });

  const video = execFileSync('ffmpeg', ['-v', 'error', '-i', target, '-vf', 'crop=640:8:0:2', '-f', 'rawvideo', '-pix_fmt', 'gray', '-'], { maxBuffer: 16 << 20 });
  const white = (k: number) => video.subarray(k * 640 * 8, (k + 1) * 640 * 8).every((v) => v > 235);
  const flashFrames = Array.from({ length: 90 }, (_, k) => k).filter(white);
  expect(flashFrames).toEqual([0, 30, 60]);

  const pcm = execFileSync('ffmpeg', ['-v', 'error', '-i', target, '-map', '0:a', '-f', 'f32le', '-ac', '1', '-ar', '48000', '-'], { maxBuffer: 64 << 20 });
  const beep = new Float32Array(pcm.buffer, pcm.byteOffset, pcm.length / 4);
  copyFileSync(target, join(repoRoot, 'test-results', 'desktop', 'export-sync-2997.mp4'));
  const offsets = flashFrames.map((k) => {
    const flashTime = (k * 1001) / 30000;
    let onset = Math.max(0, Math.round((flashTime - 0.2) * 48_000));
    while (onset < beep.length && Math.abs(beep[onset]!) < 0.01) onset++;
    return Math.round((onset / 48_000 - flashTime) * 1e6) / 1e6;
  });
  for (const offset of offsets) expect(Math.abs(offset), `beep offsets ${offsets.join(', ')} s`).toBeLessThanOrEqual(0.001);
});
