import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';
import type { DrawSpec } from '../frontend/gallery/export';

// Broadcast rates end to end in Chromium: the card exported at 29.97 and
// 59.94, read back by ffprobe and ffmpeg, each decoded frame compared with
// the card drawn at k × 1001 / N s, the flash on the frame nearest each
// second, and the timecode of frames 1799 and 1800.

let session: BrowserSession;
let page: Page;
let dir = '';
const shots = join(import.meta.dirname, 'screenshots');

interface Run { statuses: string[]; error: string | null; files: { name: string; type: string; base64: string }[] }

const frameTime = (k: number, num: number) => (k * 1001) / num;

async function exportCard(project: Record<string, unknown>): Promise<{ run: Run; path: string }> {
  await page.evaluate((raw) => window.exportHarness.load(raw), { mode: 'card', ...project });
  const run = await page.evaluate(() => window.exportHarness.run('exportMp4', {})) as Run;
  expect(run.error).toBeNull();
  const path = join(dir, run.files[0]!.name);
  writeFileSync(path, Buffer.from(run.files[0]!.base64, 'base64'));
  return { run, path };
}

function probe(path: string) {
  const json = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-show_format', '-of', 'json', path], { encoding: 'utf8' });
  const info = JSON.parse(json) as { streams: Record<string, string | number>[]; format: { duration: string } };
  const keys = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'packet=flags', '-of', 'csv=p=0', path], { encoding: 'utf8' })
    .trim().split('\n').flatMap((line, k) => (line.startsWith('K') ? [k] : []));
  return { ...info, keys };
}

function decodedFrame(path: string, k: number): Buffer {
  return execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', `select=eq(n\\,${k})`, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 64 << 20 });
}

/** Mean difference of two RGB pictures of width w, over the box [x, y, bw, bh] (all of it when none). */
function meanDiff(a: Buffer, b: Buffer, w: number, box?: [number, number, number, number]): number {
  expect(a.length).toBe(b.length);
  const h = a.length / 3 / w;
  const [x0, y0, bw, bh] = box ?? [0, 0, w, h];
  let sum = 0;
  for (let y = y0; y < y0 + bh; y++) for (let i = (y * w + x0) * 3; i < (y * w + x0 + bw) * 3; i++) sum += Math.abs(a[i]! - b[i]!);
  return sum / (bw * bh * 3);
}

async function drawnRgb(spec: DrawSpec): Promise<Buffer> {
  return Buffer.from(await page.evaluate((s) => window.exportHarness.drawnRgb(s), spec), 'base64');
}

/** The frames whose top rows (the flash band) are white. */
function flashFrames(path: string, width: number, frames: number): number[] {
  const video = execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', `crop=${width}:4:0:2`, '-f', 'rawvideo', '-pix_fmt', 'gray', '-'], { maxBuffer: 64 << 20 });
  const size = width * 4;
  return Array.from({ length: frames }, (_, k) => k).filter((k) => video.subarray(k * size, (k + 1) * size).every((v) => v > 235));
}

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/export.html');
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  dir = mkdtempSync(join(tmpdir(), 'barsmith-rates-'));
  mkdirSync(shots, { recursive: true });
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe('MP4 clips at broadcast rates', () => {
  it('a 10 s card at 29.97: 300 frames at 30000/1001, 10.010 s, each frame the card at k × 1001 / 30000 s', async () => {
    const { run, path } = await exportCard({ width: 1280, height: 720, fps: 29.97, duration: 10, syncFlash: true, showTimecode: true, animation: 'bounce' });
    expect(run.files.map((f) => f.name)).toEqual(['barsmith_1280x720_29.97fps_10s.mp4']);
    const info = probe(path);
    expect(info.streams).toHaveLength(1);
    expect(info.streams[0]).toMatchObject({
      codec_name: 'h264', width: 1280, height: 720, r_frame_rate: '30000/1001', avg_frame_rate: '30000/1001', nb_frames: '300', nb_read_frames: '300',
    });
    expect(Number(info.streams[0]!.duration)).toBeCloseTo(10.01, 3);
    expect(Number(info.format.duration)).toBeCloseTo(10.01, 3);
    // A key frame every two seconds rounded to a whole frame: 59.94 → 60.
    expect(info.keys).toEqual([0, 60, 120, 180, 240]);

    for (const k of [0, 30, 151, 299]) {
      const frame = decodedFrame(path, k);
      const own = meanDiff(frame, await drawnRgb({ kind: 'card', t: frameTime(k, 30000) }), 1280);
      const next = meanDiff(frame, await drawnRgb({ kind: 'card', t: frameTime((k + 1) % 300, 30000) }), 1280);
      expect(own, `frame ${k}`).toBeLessThan(3);
      expect(own, `frame ${k}`).toBeLessThan(next);
    }
    // The flash of each second on the frame nearest it: 29.97 × s rounded.
    expect(flashFrames(path, 1280, 300)).toEqual([0, 30, 60, 90, 120, 150, 180, 210, 240, 270]);
    execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', 'select=eq(n\\,30)', '-frames:v', '1', '-y', join(shots, 'export-2997-frame30.png')]);
  });

  it('a 2 s card at 59.94: 120 frames at 60000/1001, each frame the card at k × 1001 / 60000 s', async () => {
    const { run, path } = await exportCard({ width: 960, height: 540, fps: 59.94, duration: 2, syncFlash: true, showTimecode: true });
    expect(run.files[0]!.name).toBe('barsmith_960x540_59.94fps_2s.mp4');
    const info = probe(path);
    expect(info.streams[0]).toMatchObject({ r_frame_rate: '60000/1001', avg_frame_rate: '60000/1001', nb_frames: '120', nb_read_frames: '120' });
    expect(Number(info.format.duration)).toBeCloseTo(2.002, 3);
    expect(info.keys).toEqual([0]);
    for (const k of [1, 60, 119]) {
      const frame = decodedFrame(path, k);
      const own = meanDiff(frame, await drawnRgb({ kind: 'card', t: frameTime(k, 60000) }), 960);
      expect(own, `frame ${k}`).toBeLessThan(3);
      expect(own, `frame ${k}`).toBeLessThan(meanDiff(frame, await drawnRgb({ kind: 'card', t: frameTime(k - 1, 60000) }), 960));
    }
    expect(flashFrames(path, 960, 120)).toEqual([0, 60]);
  });

  it('the timecode of frames 1799 and 1800 of a 61 s loop at 29.97 reads 00:00:59;29 and 00:01:00;02', async () => {
    const off = {
      showGrid: false, showCircles: false, showColorBars: false, showRamp: false, showCounter: false, showMotion: false,
      showBorder: false, showInfo: false,
    };
    const { path } = await exportCard({ width: 640, height: 360, fps: 29.97, duration: 61, showTimecode: true, ...off });
    expect(probe(path).streams[0]).toMatchObject({ nb_frames: '1828', r_frame_rate: '30000/1001' });
    // The box of the timecode (mono 18 px at (320, 104.4)), with a margin.
    const box: [number, number, number, number] = [230, 80, 180, 50];
    const labels = await page.evaluate(
      (times) => times.map((t) => window.exportHarness.timecode(t)),
      [1798, 1799, 1800, 1801].map((k) => frameTime(k, 30000)),
    );
    expect(labels).toEqual(['00:00:59;28', '00:00:59;29', '00:01:00;02', '00:01:00;03']);
    for (const [i, k] of [1799, 1800].entries()) {
      const frame = decodedFrame(path, k);
      const read = await Promise.all([1798, 1799, 1800, 1801].map(async (candidate) =>
        meanDiff(frame, await drawnRgb({ kind: 'card', t: frameTime(candidate, 30000) }), 640, box)));
      // The decoded frame shows its own label, and no neighbour's.
      const best = read.indexOf(Math.min(...read));
      expect(labels[best], `frame ${k}: differences ${read.map((d) => d.toFixed(2)).join(', ')}`).toBe(labels[1 + i]);
    }
    execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', 'select=eq(n\\,1800)', '-frames:v', '1', '-y', join(shots, 'export-2997-frame1800.png')]);
  });
});
