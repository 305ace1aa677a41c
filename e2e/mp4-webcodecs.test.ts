import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';
import { getBox, hex, readBoxes } from '../frontend/export/mp4/testing/readBoxes';

// Chromium's own H.264 encoder (WebCodecs) feeding our MP4 writer in the
// page; the file comes back to Node and is read by ffprobe and ffmpeg.

declare global {
  interface Window {
    mp4: typeof import('../frontend/export/mp4/index');
  }
}

let session: BrowserSession;
let page: Page;
let dir = '';
const shots = join(import.meta.dirname, 'screenshots');

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
  // Loaded from a string so the test runner does not rewrite the dynamic import.
  await page.evaluate(`import('/export/mp4/index.ts').then((m) => { window.mp4 = m; })`);
  dir = mkdtempSync(join(tmpdir(), 'barsmith-webcodecs-'));
  mkdirSync(shots, { recursive: true });
});

afterAll(async () => {
  await session?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const fps = 25;
const frames = 50;

it('muxes 2 s of canvas frames encoded by WebCodecs into a file ffmpeg reads cleanly', async () => {
  const base64 = await page.evaluate(async ({ fps, frames }) => {
    const { Mp4Writer, MemoryTarget } = window.mp4;
    const width = 640;
    const height = 360;
    const target = new MemoryTarget();
    const writer = new Mp4Writer({ target, video: { codec: 'avc', width, height, frameRate: fps }, fastStart: 'in-memory' });
    let failure: unknown = null;
    const encoder = new VideoEncoder({
      output: (chunk, metadata) => {
        try { writer.addVideoChunk(chunk, metadata); } catch (error) { failure ??= error; }
      },
      error: (error) => { failure ??= error; },
    });
    encoder.configure({ codec: 'avc1.640028', width, height, bitrate: 2_000_000, framerate: fps });
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d')!;
    for (let k = 0; k < frames; k++) {
      context.fillStyle = '#102040';
      context.fillRect(0, 0, width, height);
      context.fillStyle = '#d02030';
      context.fillRect(480, 260, 120, 80);
      context.fillStyle = '#e0e0e0';
      context.fillRect((k * 11) % width, 140, 80, 80);
      context.font = '48px sans-serif';
      context.fillText(String(k), 20, 60);
      const frame = new VideoFrame(canvas, { timestamp: Math.floor(k * 1e6 / fps + 0.5), duration: Math.floor(1e6 / fps + 0.5) });
      encoder.encode(frame, { keyFrame: k % fps === 0 });
      frame.close();
      while (encoder.encodeQueueSize > 4) await new Promise((resolve) => setTimeout(resolve, 0));
    }
    await encoder.flush();
    encoder.close();
    if (failure) throw failure;
    writer.finalize();
    const bytes = new Uint8Array(target.buffer!);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  }, { fps, frames });
  expect(errorsOf(page)).toEqual([]);

  const file = join(dir, 'webcodecs.mp4');
  const bytes = Buffer.from(base64, 'base64');
  writeFileSync(file, bytes);

  // The canvas's colour description as the encoder reported it: BT.709 primaries and matrix, sRGB transfer, full range.
  const entry = getBox(readBoxes(new Uint8Array(bytes)), 'moov/trak/mdia/minf/stbl/stsd/avc1');
  expect(hex(getBox(entry.children, 'colr').payload)).toBe('6e636c78' + '0001' + '000d' + '0001' + '80');
  expect(getBox(entry.children, 'avcC').payload[0]).toBe(1);
  const probe = (args: string[]) => execFileSync('ffprobe', ['-v', 'error', ...args, file], { encoding: 'utf8' });

  const info = JSON.parse(probe(['-show_entries', 'stream=codec_type,codec_name,width,height,nb_frames,duration,color_primaries,color_transfer:format=duration', '-of', 'json'])) as
    { streams: Record<string, unknown>[]; format: { duration: string } };
  expect(info.streams).toHaveLength(1);
  expect(info.streams[0]).toMatchObject({ codec_type: 'video', codec_name: 'h264', width: 640, height: 360, nb_frames: String(frames) });
  expect(Number(info.streams[0]!.duration)).toBeCloseTo(frames / fps, 6);
  expect(Number(info.format.duration)).toBeCloseTo(frames / fps, 3);

  const keys = probe(['-select_streams', 'v', '-show_entries', 'packet=flags', '-of', 'csv=p=0']).trim().split('\n')
    .flatMap((flag, k) => (flag.startsWith('K') ? [k] : []));
  expect(keys).toEqual([0, 25]);

  // The movie box comes before the data: ffprobe's trace lists the top-level boxes in file order.
  const trace = spawnSync('ffprobe', ['-v', 'trace', file], { encoding: 'utf8' }).stderr;
  const topLevel = [...trace.matchAll(/type:'(\w{4})' parent:'root'/g)].map((m) => m[1]);
  expect(topLevel).toEqual(['ftyp', 'moov', 'mdat']);

  const decode = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'null', '-'], { encoding: 'utf8' });
  expect(decode.status).toBe(0);
  expect(decode.stderr + decode.stdout).toBe('');

  // Frame 30 as the file decodes it, saved for people to look at: the square
  // sits where frame 30 drew it, and flat colours keep their values.
  const frame = 30;
  const select = ['-v', 'error', '-i', file, '-vf', `select=eq(n\\,${frame})`, '-frames:v', '1'];
  execFileSync('ffmpeg', [...select, '-y', join(shots, 'mp4-webcodecs-frame30.png')]);
  const rgb = execFileSync('ffmpeg', [...select, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 8 << 20 });
  const pixel = (x: number, y: number) => [...rgb.subarray((y * 640 + x) * 3, (y * 640 + x) * 3 + 3)];
  const squareLeft = (frame * 11) % 640;
  for (const [x, y, colour] of [
    [600, 100, [0x10, 0x20, 0x40]], // background
    [squareLeft + 6, 180, [0xe0, 0xe0, 0xe0]], // inside the moving square
    [squareLeft - 6, 180, [0x10, 0x20, 0x40]], // just left of it
    [540, 300, [0xd0, 0x20, 0x30]], // red patch
  ] as const) {
    pixel(x, y).forEach((value, i) => expect(Math.abs(value - colour[i]!), `(${x}, ${y})`).toBeLessThanOrEqual(6));
  }
});
