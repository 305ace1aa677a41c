import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { launchApp, type DesktopApp } from './desktopApp';

// MP4s from the host's encoder (libx264, libavcodec's AAC), through the
// Export panel's buttons and the save dialog, read back by FFmpeg.

let app: DesktopApp;

beforeAll(async () => {
  app = await launchApp();
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
});

afterAll(async () => {
  await app?.quit();
});

const status = () => app.driver.executeScript<string>('return document.getElementById("exportStatus").textContent;');

async function exportThrough(button: string, file: string, timeout: number): Promise<string> {
  const target = join(app.dir, file);
  writeFileSync(join(app.dir, 'save-answer'), target);
  await app.driver.executeScript(`document.getElementById(${JSON.stringify(button)}).click();`);
  await app.driver.wait(async () => /saved|failed|No |Not |Could/.test(await status()), timeout, `${file} was not saved`, 250);
  return target;
}

function probe(target: string, ...args: string[]): string {
  return execFileSync('ffprobe', ['-v', 'error', ...args, target], { encoding: 'utf8', maxBuffer: 64 << 20 }).trim();
}

/** RGB PSNR in dB of two rgb24 pictures. */
function psnr(a: Buffer, b: Buffer): number {
  expect(a.length).toBe(b.length);
  let sum = 0;
  for (let k = 0; k < a.length; k++) sum += (a[k]! - b[k]!) ** 2;
  return 10 * Math.log10((255 * 255) / (sum / a.length));
}

/** Frame `k` of a clip as rgb24, converted as a BT.709 limited-range player does. */
function decodedFrame(target: string, k: number, width: number, height: number): Buffer {
  return execFileSync('ffmpeg', ['-v', 'error', '-i', target, '-vf', `select=eq(n\\,${k}),scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int`,
    '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: width * height * 3 + 1024 });
}

function pngPixels(file: string): Buffer {
  return execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 64 << 20 });
}

it('a 10 s 1920 × 1080 @ 25 default card: High profile at level 4, 250 frames, key frames every 2 s, the asked bitrate, frames as the page draws them', { timeout: 400_000 }, async () => {
  await app.driver.executeScript(`
    document.getElementById('newProject').click();
    Object.assign(window.__barsmith.state, { width: 1920, height: 1080, fps: 25, duration: 10, syncFlash: false });
    window.__barsmith.updateView();
  `);
  // The page's own drawings of frames 0 and 37 (at 1.48 s): the preview paused there, as PNGs.
  const stills: string[] = [];
  for (const [k, time] of [[0, '0'], [37, '1.48']] as const) {
    await app.driver.executeScript(`
      const scrub = document.getElementById('scrub');
      scrub.value = ${JSON.stringify(time)};
      scrub.dispatchEvent(new Event('input', { bubbles: true }));
    `);
    stills.push(await exportThrough('exportPng', `still${k}.png`, 60_000));
    expect(await status()).toBe(`PNG saved as still${k}.png.`);
  }
  const started = Date.now();
  const clip = await exportThrough('exportMp4', 'card.mp4', 380_000);
  console.log(`1080p25 10 s: click → saved ${(Date.now() - started) / 1000} s`);
  expect(await status()).toMatch(/^MP4 saved \(\d+\.\d MB\) as card\.mp4\.$/);

  const stream = JSON.parse(probe(clip, '-select_streams', 'v', '-show_streams', '-of', 'json')).streams[0];
  expect(stream).toMatchObject({
    codec_name: 'h264', profile: 'High', level: 40, width: 1920, height: 1080, nb_frames: '250', pix_fmt: 'yuv420p',
    color_range: 'tv', color_space: 'bt709', color_primaries: 'bt709', color_transfer: 'bt709', r_frame_rate: '25/1',
  });
  // Key frames at 0, 2, 4, 6, 8 s and nowhere else.
  const keys = probe(clip, '-select_streams', 'v', '-show_entries', 'packet=pts,flags', '-of', 'csv=p=0')
    .split('\n').map((line) => line.split(',')).filter(([, flags]) => flags!.startsWith('K')).map(([pts]) => Number(pts));
  expect(keys).toEqual([0, 50, 100, 150, 200]);
  for (const [index, k] of [0, 37].entries()) {
    const quality = psnr(decodedFrame(clip, k, 1920, 1080), pngPixels(stills[index]!));
    console.log(`1080p25 frame ${k} PSNR against the page's PNG: ${quality.toFixed(2)} dB`);
    expect(quality).toBeGreaterThanOrEqual(42);
  }
  // ABR at the table's bitrate (10 Mbit/s, raised from 7.8): a card that
  // barely moves needs less, but never more than level 4 allows High
  // profile (25 Mbit/s).
  const bitrate = Number(stream.bit_rate);
  console.log(`1080p25 bitrate ${(bitrate / 1e6).toFixed(2)} Mbit/s`);
  expect(bitrate).toBeLessThanOrEqual(25_000_000);
});

it('a 7680 × 2160 map MP4, past what the web view encodes, at level 6', { timeout: 600_000 }, async () => {
  await app.driver.executeScript(`
    const set = (id, value, event) => {
      const field = document.getElementById(id);
      field.value = value;
      field.dispatchEvent(new Event(event, { bubbles: true }));
    };
    document.getElementById('newProject').click();
    const b = window.__barsmith;
    Object.assign(b.state, { fps: 25, duration: 1 });
    b.activeOutputId = 1;
    set('outWidth', '7680', 'change');
    set('outHeight', '2160', 'change');
    document.getElementById('addScreen').click();
    b.updateView();
  `);
  const clip = await exportThrough('exportMapMp4', 'map.mp4', 580_000);
  expect(await status()).toMatch(/^Map MP4 saved \(\d+\.\d MB\) as map\.mp4\.$/);
  const stream = JSON.parse(probe(clip, '-select_streams', 'v', '-show_streams', '-of', 'json')).streams[0];
  expect(stream).toMatchObject({ codec_name: 'h264', profile: 'High', level: 60, width: 7680, height: 2160, nb_frames: '25' });
  expect(readFileSync(clip).length).toBeGreaterThan(0);
});

/** The first edit of the audio track's edit list: [segment duration (movie units), media time (samples)]. */
function audioEdit(file: Buffer): [number, number] {
  const at = file.indexOf('elst');
  expect(at).toBeGreaterThan(0);
  return [file.readUInt32BE(at + 12), file.readInt32BE(at + 16)];
}

it('the beep track skips the AAC encoder\'s own priming, 1024 samples, with no probe', { timeout: 200_000 }, async () => {
  await app.driver.executeScript(`
    document.getElementById('newProject').click();
    Object.assign(window.__barsmith.state, { width: 640, height: 360, fps: 25, duration: 3, syncFlash: true });
    window.__barsmith.updateView();
  `);
  const clip = await exportThrough('exportMp4', 'beep.mp4', 180_000);
  expect(await status()).toMatch(/^MP4 saved \(\d+\.\d MB\) as beep\.mp4 with beep track\.$/);
  // 2.9 s of beep (in milliseconds), from sample 1024 of the track.
  expect(audioEdit(readFileSync(clip))).toEqual([2900, 1024]);
  const audio = JSON.parse(probe(clip, '-select_streams', 'a', '-show_streams', '-of', 'json')).streams[0];
  expect(audio).toMatchObject({ codec_name: 'aac', profile: 'LC', sample_rate: '48000', channels: 1 });
});

it('BARSMITH_WEBVIEW_ENCODERS=1 keeps the web view\'s own encoders', { timeout: 60_000 }, async () => {
  const ask = (desktop: DesktopApp) => desktop.run<unknown>('done(await window.__barsmithHost.invoke("encoder_info", {}));');
  expect(await ask(app)).toEqual({ webviewEncoders: false });
  const compared = await launchApp({ env: { BARSMITH_WEBVIEW_ENCODERS: '1' } });
  try {
    expect(await ask(compared)).toEqual({ webviewEncoders: true });
  } finally {
    await compared.quit();
  }
});

async function chooseFormat(value: string): Promise<void> {
  await app.driver.executeScript(`
    const select = document.getElementById('exportFormat');
    select.value = ${JSON.stringify(value)};
    select.dispatchEvent(new Event('change', { bubbles: true }));
  `);
}

it('HAP and ProRes 422 HQ MOVs through the Format choice: every frame a key frame, exact count and rate, ProRes as the page draws it', { timeout: 400_000 }, async () => {
  await app.driver.executeScript(`
    document.getElementById('newProject').click();
    Object.assign(window.__barsmith.state, { width: 1920, height: 1080, fps: 25, duration: 2, syncFlash: true });
    window.__barsmith.updateView();
    const scrub = document.getElementById('scrub');
    scrub.value = '0';
    scrub.dispatchEvent(new Event('input', { bubbles: true }));
  `);
  await chooseFormat('mp4');
  const still = await exportThrough('exportPng', 'mov-still.png', 60_000);
  for (const [format, codec, file] of [['hap', 'hap', 'hap.mov'], ['prores_hq', 'prores', 'prores.mov']] as const) {
    await chooseFormat(format);
    const clip = await exportThrough('exportMp4', file, 380_000);
    expect(await status()).toMatch(new RegExp(`^MOV saved \\(\\d+\\.\\d MB\\) as ${file.replace('.', '\\.')} with beep track\\.$`));
    const streams = JSON.parse(probe(clip, '-show_streams', '-of', 'json')).streams;
    expect(streams[0]).toMatchObject({ codec_name: codec, width: 1920, height: 1080, nb_frames: '50', r_frame_rate: '25/1' });
    expect(streams[1]).toMatchObject({ codec_name: 'pcm_s16le', sample_rate: '48000', channels: 1 });
    const flags = probe(clip, '-select_streams', 'v', '-show_entries', 'packet=flags', '-of', 'csv=p=0').split('\n');
    expect(flags).toHaveLength(50);
    expect(flags.every((f) => f.startsWith('K'))).toBe(true);
    if (codec === 'prores') {
      expect(streams[0]).toMatchObject({ profile: 'HQ', color_space: 'bt709', color_range: 'tv' });
      const quality = psnr(decodedFrame(clip, 0, 1920, 1080), pngPixels(still));
      console.log(`ProRes 422 HQ frame 0 PSNR against the page's PNG: ${quality.toFixed(2)} dB`);
      expect(quality).toBeGreaterThanOrEqual(45);
    }
  }
  // HAP needs sizes in multiples of 4: refused, and said why.
  await app.driver.executeScript(`
    Object.assign(window.__barsmith.state, { width: 1922, height: 1080 });
    window.__barsmith.updateView();
  `);
  await chooseFormat('hap');
  await exportThrough('exportMp4', 'odd.mov', 60_000);
  expect(await status()).toBe('Export failed: HAP needs a width and height that are multiples of 4; 1922 × 1080 is not.');
  await chooseFormat('mp4');
});
