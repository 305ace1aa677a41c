import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeChunk } from '../mp4/testing/chunks';
import { adtsToFrames } from '../mp4/testing/elementary';
import { getBox, readBoxes } from '../mp4/testing/readBoxes';
import { aacConfig } from './beep';
import { DelayCache, delayProbe, findDelay, maxDelay, measureEncoderDelay, probeFile, probeLength, within } from './encoderDelay';

/** The probe as a codec would give it back: `delay` samples later, scaled, with a little noise. */
function roundTrip(delay: number, gain = 0.9, noise = 0.01): Float32Array {
  const probe = delayProbe();
  const out = new Float32Array(probeLength + delay + 4096);
  let state = 7;
  for (let n = 0; n < out.length; n++) {
    state = (Math.imul(state, 22695477) + 1) >>> 0;
    const source = n - delay >= 0 && n - delay < probe.length ? probe[n - delay]! : 0;
    out[n] = source * gain + ((state / 2 ** 32) - 0.5) * noise;
  }
  return out;
}

describe('findDelay', () => {
  it.each([0, 1, 1024, 1606, 2112, 5000])('finds a delay of %i samples exactly', (delay) => {
    expect(findDelay(delayProbe(), roundTrip(delay))).toBe(delay);
  });

  it('gives no answer for output unrelated to the probe, silent output or output too short to hold it', () => {
    const unrelated = roundTrip(0, 0, 0.5);
    expect(findDelay(delayProbe(), unrelated)).toBeNull();
    expect(findDelay(delayProbe(), new Float32Array(probeLength + 8192))).toBeNull();
    expect(findDelay(delayProbe(), new Float32Array(100))).toBeNull();
  });

  it('looks no further than its limit', () => {
    expect(findDelay(delayProbe(), roundTrip(3000), 2000)).toBeNull();
  });
});

describe('the probe file, through a real AAC codec', () => {
  let dir = '';
  beforeAll(() => { dir = mkdtempSync(join(tmpdir(), 'barsmith-delay-')); });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it("an audio-only file without an edit list, whose decode shows FFmpeg's AAC priming of 1024 samples", () => {
    // The probe and its silent tail, encoded by FFmpeg's AAC encoder (known priming: 1024 samples).
    const input = new Float32Array(probeLength + maxDelay);
    input.set(delayProbe());
    writeFileSync(join(dir, 'probe.f32'), new Uint8Array(input.buffer));
    execFileSync('ffmpeg', ['-v', 'error', '-f', 'f32le', '-ar', '48000', '-ac', '1', '-i', join(dir, 'probe.f32'),
      '-c:a', 'aac', '-b:a', '96k', '-f', 'adts', join(dir, 'probe.aac')]);
    const { frames, config } = adtsToFrames(readFileSync(join(dir, 'probe.aac')));
    // Stamped 20 000 µs apart, as GStreamer's encoder does: the file is stamped from the sample count.
    const encoded = {
      chunks: frames.map((frame, k) => makeChunk('key', k * 20_000, 20_000, frame)),
      metadata: frames.map((_, k) => (k === 0 ? { decoderConfig: { codec: 'mp4a.40.2', description: config, sampleRate: 48000, numberOfChannels: 1 } } : undefined)),
    };
    const bytes = new Uint8Array(probeFile(encoded, aacConfig));
    const traks = getBox(readBoxes(bytes), 'moov').children.filter((b) => b.type === 'trak');
    expect(traks.map((trak) => trak.children.map((b) => b.type))).toEqual([['tkhd', 'mdia']]);
    writeFileSync(join(dir, 'probe.mp4'), bytes);
    const streams = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_name,sample_rate,channels', '-of', 'csv=p=0', join(dir, 'probe.mp4')], { encoding: 'utf8' }).trim();
    expect(streams).toBe('aac,48000,1');
    const pcm = execFileSync('ffmpeg', ['-v', 'error', '-i', join(dir, 'probe.mp4'), '-f', 'f32le', '-'], { maxBuffer: 16 << 20 });
    expect(findDelay(delayProbe(), new Float32Array(pcm.buffer, pcm.byteOffset, pcm.length / 4))).toBe(1024);
  });
});

describe('DelayCache', () => {
  const platform = { AudioData: class {} as unknown as typeof AudioData };

  it('measures once per configuration, shares a running measurement and keeps a failure', async () => {
    const measured: (number | undefined)[] = [];
    const cache = new DelayCache(async (_, config) => {
      measured.push(config.bitrate);
      if (config.bitrate === 64_000) throw new Error('no encoder');
      return config.bitrate === 96_000 ? 1606 : null;
    });
    const both = await Promise.all([cache.delay(platform, aacConfig), cache.delay(platform, aacConfig)]);
    expect(both).toEqual([1606, 1606]);
    expect(await cache.delay(platform, { ...aacConfig })).toBe(1606);
    expect(await cache.delay(platform, { ...aacConfig, bitrate: 128_000 })).toBeNull();
    expect(await cache.delay(platform, { ...aacConfig, bitrate: 128_000 })).toBeNull();
    expect(await cache.delay(platform, { ...aacConfig, bitrate: 64_000 })).toBeNull();
    expect(measured).toEqual([96_000, 128_000, 64_000]);
  });

  it('gives no answer without an encoder or a file decoder', async () => {
    expect(await measureEncoderDelay(platform, aacConfig)).toBeNull();
  });
});

describe('within', () => {
  it('gives the value in time, else null while the measurement goes on', async () => {
    expect(await within(Promise.resolve(7), 50)).toBe(7);
    expect(await within(Promise.reject(new Error('x')), 50)).toBeNull();
    let settle: (value: number) => void = () => {};
    const late = new Promise<number>((resolve) => { settle = resolve; });
    expect(await within(late, 20)).toBeNull();
    settle(3);
    expect(await late).toBe(3);
  });
});
