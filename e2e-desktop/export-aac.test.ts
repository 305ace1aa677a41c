import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { launchApp, type DesktopApp } from './desktopApp';

// The desktop host's WebKitGTK encodes the beep as AAC (GStreamer), whose
// chunk stamps are wrong: every beep must still start on its flash frame.
// Runs once the app's bundle carries exportMP4 on its automation hook.

let app: DesktopApp;

beforeAll(async () => {
  app = await launchApp();
});

afterAll(async () => {
  await app?.quit();
});

it('a 3 s 25 fps clip with the sync beep: 75 frames, AAC 48 kHz mono, every beep onset within 1 ms of its flash', async (context) => {
  const ready = await app.run<boolean>('return typeof window.__barsmith?.exportMP4 === "function";');
  if (!ready) return context.skip();
  const target = join(app.dir, 'sync.mp4');
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.manage().setTimeouts({ script: 300_000 });
  const outcome = await app.run<{ audio: boolean; size: number }>(`
    const fps = 25;
    const result = await window.__barsmith.exportMP4({
      width: 640, height: 360, fps, duration: 3, withBeep: true,
      draw(c, t, w, h) {
        c.fillStyle = '#000000';
        c.fillRect(0, 0, w, h);
        // The flash band on the first frame of every second, as the card draws it.
        if (Math.floor((t - Math.floor(t)) * fps + 0.000001) === 0) { c.fillStyle = '#ffffff'; c.fillRect(0, 0, w, 0.04 * h); }
      },
    });
    const bytes = await result.blob.arrayBuffer();
    await window.__barsmithHost.invoke('export_blob', bytes, { headers: { name: 'sync.mp4' } });
    return { audio: result.audio, size: bytes.byteLength };
  `);
  expect(outcome.audio).toBe(true);
  expect(readFileSync(target).length).toBe(outcome.size);

  const info = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', target], { encoding: 'utf8' })) as { streams: Record<string, string | number>[] };
  expect(info.streams.map((s) => [s.codec_type, s.codec_name])).toEqual([['video', 'h264'], ['audio', 'aac']]);
  expect(info.streams[0]).toMatchObject({ nb_frames: '75' });
  expect(info.streams[1]).toMatchObject({ sample_rate: '48000', channels: 1 });

  // Flash frames: the top band is white.
  const video = execFileSync('ffmpeg', ['-v', 'error', '-i', target, '-vf', 'crop=640:8:0:0', '-f', 'rawvideo', '-pix_fmt', 'gray', '-'], { maxBuffer: 16 << 20 });
  const flashes = Array.from({ length: 75 }, (_, k) => k).filter((k) => video[k * 640 * 8 + 320]! > 200);
  expect(flashes).toEqual([0, 25, 50]);

  // Beep onsets: the first sample of each burst that rises above the noise.
  const pcm = execFileSync('ffmpeg', ['-v', 'error', '-i', target, '-map', '0:a', '-f', 'f32le', '-ac', '1', '-ar', '48000', '-'], { maxBuffer: 64 << 20 });
  const samples = new Float32Array(pcm.buffer, pcm.byteOffset, pcm.length / 4);
  for (const k of flashes) {
    const flashTime = k / 25;
    const from = Math.max(0, Math.round((flashTime - 0.2) * 48_000));
    let onset = from;
    while (onset < samples.length && Math.abs(samples[onset]!) < 0.01) onset++;
    expect(Math.abs(onset / 48_000 - flashTime), `beep of frame ${k}`).toBeLessThanOrEqual(0.001);
  }
});
