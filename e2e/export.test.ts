import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';
import type { ExportButtonId } from '../frontend/export/index';
import type { DrawSpec } from '../frontend/gallery/export';

// The export jobs end to end in Chromium: its H.264 encoder (no AAC here),
// our MP4 and ZIP writers, and the files read back by ffprobe, ffmpeg and
// unzip, their pictures compared with the drawings they should hold.

let session: BrowserSession;
let page: Page;
let dir = '';
const shots = join(import.meta.dirname, 'screenshots');

const project = {
  width: 1920, height: 1080, fps: 25, duration: 2, syncFlash: true, title: 'EXPORT', animation: 'bounce',
  mode: 'project',
  project: {
    outputs: [
      {
        id: 1, name: 'OUTPUT 1', width: 1920, height: 1080, px: 0, py: 0, animation: 'swipe', animColor: '#ffcc00',
        screens: [
          { id: 11, label: 'US', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', include: true, card: { syncFlash: true, animation: 'perimeter', title: 'US' } },
          { id: 12, label: 'US', x: 960, y: 0, w: 960, h: 1080, color: '#ff5a5a', include: false, card: { pattern: 'smpte' } },
          { id: 13, label: 'S/L', x: 960, y: 540, w: 640, h: 360, color: '#ffcc00', include: true, card: { bg: 'grey' } },
        ],
      },
      {
        id: 2, name: 'LED WALL', width: 1280, height: 720, px: 1920, py: 0,
        screens: [{ id: 21, label: 'DS', x: 0, y: 0, w: 1280, h: 720, color: '#4da3ff', include: true, card: { pattern: 'led', panelW: 160, panelH: 160, panelsX: 8, panelsY: 4 } }],
      },
    ],
  },
};

interface Run { statuses: string[]; progress: number[]; error: string | null; ms: number; files: { name: string; type: string; base64: string }[] }

async function load(fields: Record<string, unknown> = {}) {
  await page.evaluate((raw) => window.exportHarness.load(raw), { ...project, ...fields });
}

async function run(id: ExportButtonId, options: { outputId?: number; surfaceId?: number; playhead?: number } = {}): Promise<Run> {
  return page.evaluate(([id, options]) => window.exportHarness.run(id, options), [id, options] as const);
}

function save(file: Run['files'][number]): string {
  const path = join(dir, file.name);
  writeFileSync(path, Buffer.from(file.base64, 'base64'));
  return path;
}

function probe(path: string) {
  const json = execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', path], { encoding: 'utf8' });
  const info = JSON.parse(json) as { streams: Record<string, string | number>[]; format: { duration: string } };
  const keys = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'packet=pts_time,flags', '-of', 'csv=p=0', path], { encoding: 'utf8' })
    .trim().split('\n').flatMap((line, k) => (line.split(',')[1]!.startsWith('K') ? [k] : []));
  return { ...info, keys };
}

/** Frame k of the file as RGB bytes. */
function decodedFrame(path: string, k: number): Buffer {
  return execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', `select=eq(n\\,${k})`, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 64 << 20 });
}

function meanDiff(a: Buffer, b: Buffer): number {
  expect(a.length).toBe(b.length);
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i]! - b[i]!);
  return sum / a.length;
}

async function drawnRgb(spec: DrawSpec): Promise<Buffer> {
  return Buffer.from(await page.evaluate((s) => window.exportHarness.drawnRgb(s), spec), 'base64');
}

async function pngDiff(file: Run['files'][number] | string, spec: DrawSpec): Promise<number> {
  const png64 = typeof file === 'string' ? file : file.base64;
  return page.evaluate(([p, s]) => window.exportHarness.pngDiff(p, s), [png64, spec] as const);
}

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/export.html');
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  dir = mkdtempSync(join(tmpdir(), 'barsmith-export-'));
  mkdirSync(shots, { recursive: true });
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe('MP4 clips', () => {
  it('a 2 s card at 25 fps: 50 frames at their times, High 4.0, no audio, each frame the card at k / fps', async () => {
    await load();
    const result = await run('exportMp4');
    expect(result.error).toBeNull();
    expect(result.statuses).toEqual(['Encoding…', expect.stringMatching(/^MP4 saved \(\d+\.\d MB\) — no audio \(AAC encode unsupported here\)\.$/)]);
    expect(result.files.map((f) => [f.name, f.type])).toEqual([['barsmith_1920x1080_25fps_2s.mp4', 'video/mp4']]);
    const path = save(result.files[0]!);
    const info = probe(path);
    expect(info.streams).toHaveLength(1);
    expect(info.streams[0]).toMatchObject({ codec_name: 'h264', profile: 'High', level: 40, width: 1920, height: 1080, nb_frames: '50', r_frame_rate: '25/1' });
    expect(Number(info.format.duration)).toBeCloseTo(2, 3);
    expect(info.keys).toEqual([0]);
    expect(result.progress[0]).toBe(0);
    expect(result.progress.at(-1)).toBe(1);

    // Each decoded frame is nearer its own drawing than the next one's; frame 25 carries the flash.
    for (const k of [0, 25, 49]) {
      const frame = decodedFrame(path, k);
      const own = meanDiff(frame, await drawnRgb({ kind: 'card', t: k / 25 }));
      const next = meanDiff(frame, await drawnRgb({ kind: 'card', t: ((k + 1) % 50) / 25 }));
      expect(own, `frame ${k}`).toBeLessThan(3);
      expect(own, `frame ${k}`).toBeLessThan(next);
    }
    execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-vf', 'select=eq(n\\,25)', '-frames:v', '1', '-y', join(shots, 'export-card-frame25.png')]);
  });

  it('a 1921 × 1081 card is encoded at 1920 × 1080, laid out for that size, named by its stored size', async () => {
    await load({ width: 1921, height: 1081, duration: 1 });
    const result = await run('exportMp4');
    expect(result.files[0]!.name).toBe('barsmith_1921x1081_25fps_1s.mp4');
    const path = save(result.files[0]!);
    const info = probe(path);
    expect(info.streams[0]).toMatchObject({ width: 1920, height: 1080, nb_frames: '25' });
    const frame = decodedFrame(path, 7);
    expect(meanDiff(frame, await drawnRgb({ kind: 'card', t: 7 / 25, width: 1920, height: 1080 }))).toBeLessThan(3);
  });

  it('a map clip of 4.4 s: key frames at 0, 2 and 4 s, and the map drawn at k / fps', async () => {
    await load({ duration: 4.4 });
    const result = await run('exportMapMp4', { outputId: 1 });
    expect(result.statuses).toEqual(['Encoding map…', expect.stringMatching(/^Map MP4 saved \(\d+\.\d MB\)\.$/)]);
    expect(result.files[0]!.name).toBe('outputmap_OUTPUT_1_1920x1080_25fps_4.4s.mp4');
    const path = save(result.files[0]!);
    const info = probe(path);
    expect(info.streams).toHaveLength(1);
    expect(info.streams[0]).toMatchObject({ profile: 'High', level: 40, nb_frames: '110' });
    expect(Number(info.format.duration)).toBeCloseTo(4.4, 3);
    expect(info.keys).toEqual([0, 50, 100]);
    for (const k of [30, 75]) {
      const frame = decodedFrame(path, k);
      const own = meanDiff(frame, await drawnRgb({ kind: 'map', outputId: 1, t: k / 25 }));
      expect(own).toBeLessThan(3);
      expect(own).toBeLessThan(meanDiff(frame, await drawnRgb({ kind: 'map', outputId: 1, t: (k + 1) / 25 })));
    }
  });

  it('a project clip of 3200 × 1080 at 50 fps asks for level 5.1 and says nothing of the skipped beep', async () => {
    await load({ fps: 50, duration: 1 });
    const result = await run('exportProjectMp4');
    expect(result.statuses).toEqual(['Encoding project…', expect.stringMatching(/^Project MP4 saved \(\d+\.\d MB\)\.$/)]);
    expect(result.files[0]!.name).toBe('project_3200x1080_50fps_1s.mp4');
    const info = probe(save(result.files[0]!));
    // 200 × 68 = 13 600 macroblocks fit level 5.0's frame limit, but 680 000 per second pass its rate: 5.1.
    expect(info.streams[0]).toMatchObject({ profile: 'High', level: 51, width: 3200, height: 1080, nb_frames: '50', r_frame_rate: '50/1' });
    expect(info.keys).toEqual([0]);
  });

  it('refuses a loop without a frame and a clip too large for memory, with our messages', async () => {
    // The editor keeps loops at 1 s or more, so the empty loop is asked of the pipeline itself.
    expect(await page.evaluate(() => window.exportHarness.mp4Error({ width: 640, height: 360, fps: 25, duration: 0.01, withBeep: false })))
      .toBe('A loop of 0.01 s at 25 fps holds no whole frame; nothing to encode.');
    await load({ width: 3840, height: 2160, fps: 60, duration: 600 });
    const result = await run('exportMp4');
    expect(result.error).toMatch(/^This clip would take about 5599 MB .* Export a shorter loop or a smaller size\.$/);
    expect(result.statuses).toEqual(['Encoding…']);
    expect(result.progress).toEqual([]); // refused before the first frame
  });
});

describe('PNG stills', () => {
  it.each<[string, ExportButtonId, { outputId?: number; surfaceId?: number }, string[], DrawSpec[]]>([
    ['card', 'exportPng', {}, ['barsmith_1920x1080.png'], [{ kind: 'card', t: 1.24 }]],
    ['edited surface card', 'exportPng', { surfaceId: 13 }, ['barsmith_S_L_640x360.png'], [{ kind: 'card', surfaceId: 13, t: 1.24 }]],
    ['map', 'exportMapPng', { outputId: 1 }, ['outputmap_OUTPUT_1_1920x1080.png'], [{ kind: 'map', outputId: 1, t: 1.24 }]],
    ['project', 'exportProjectPng', {}, ['project_3200x1080.png'], [{ kind: 'project', t: 1.24 }]],
    ['outputs', 'exportOutputsPng', {}, ['outputmap_OUTPUT_1_1920x1080.png', 'outputmap_LED_WALL_1280x720.png'],
      [{ kind: 'map', outputId: 1, t: 1.24 }, { kind: 'map', outputId: 2, t: 1.24 }]],
    ['cards (ticked only)', 'exportCardsPng', { outputId: 1 }, ['barsmith_US_960x1080.png', 'barsmith_S_L_640x360.png'],
      [{ kind: 'card', surfaceId: 11, t: 1.24 }, { kind: 'card', surfaceId: 13, t: 1.24 }]],
  ])('%s: pixel for pixel the drawing at the playhead', async (_, id, options, names, specs) => {
    await load();
    const result = await run(id, { ...options, playhead: 1.24 });
    expect(result.error).toBeNull();
    expect(result.files.map((f) => [f.name, f.type])).toEqual(names.map((n) => [n, 'image/png']));
    for (const [i, spec] of specs.entries()) expect(await pngDiff(result.files[i]!, spec), names[i]).toBe(0);
  });
});

describe('the ZIP of clean cards', () => {
  it('holds one clean card per surface, foldered by output, and passes unzip -t', async () => {
    await load();
    const result = await run('exportAllCardsZip', { playhead: 1.5 });
    expect(result.statuses).toEqual(['Zipping…', expect.stringMatching(/^4 clean cards zipped \(\d+\.\d MB\)\.$/)]);
    expect(result.progress).toEqual([0.25, 0.5, 0.75, 1]);
    const path = save(result.files[0]!);
    expect(result.files[0]!.name).toBe('barsmiths.zip');
    expect(execFileSync('unzip', ['-t', path], { encoding: 'utf8' })).toContain('No errors detected');
    const names = execFileSync('unzip', ['-Z1', path], { encoding: 'utf8' }).trim().split('\n');
    expect(names).toEqual([
      'OUTPUT_1/barsmith_US_960x1080.png',
      'OUTPUT_1/barsmith_US_2_960x1080.png',
      'OUTPUT_1/barsmith_S_L_640x360.png',
      'LED_WALL/barsmith_DS_1280x720.png',
    ]);
    const screens = [11, 12, 13, 21];
    for (const [i, name] of names.entries()) {
      const png = execFileSync('unzip', ['-p', path, name], { maxBuffer: 64 << 20 }).toString('base64');
      expect(await pngDiff(png, { kind: 'card', surfaceId: screens[i]!, t: 0, clean: true }), name).toBe(0);
    }
    // The first surface's card has counter, motion bar, animation and flash on: its clean still differs from it.
    const first = execFileSync('unzip', ['-p', path, names[0]!]).toString('base64');
    expect(await pngDiff(first, { kind: 'card', surfaceId: 11, t: 0 })).toBeGreaterThan(1000);
  });
});
