import { describe, expect, it } from 'vitest';
import { aacConfig, audioBlocks, encoderFeed, makeBeep } from './beep';

/**
 * Start and length of every burst. Sample 0 of a burst is 0 (phase 0, no
 * envelope yet) and the 1 kHz sine passes through 0 every 24 samples, so a
 * burst runs from one sample before its first non-zero sample to its last one.
 */
function bursts(samples: Float32Array): [number, number][] {
  const spans: [number, number][] = [];
  samples.forEach((v, i) => {
    if (v === 0) return;
    const last = spans.at(-1);
    if (last && i - last[1] < 100) last[1] = i;
    else spans.push([i, i]);
  });
  return spans.map(([first, last]) => [first - 1, last - first + 2]);
}

describe('makeBeep', () => {
  it('ends 0.1 s before the loop and bursts on every whole second, one frame long', () => {
    const beep = makeBeep(25, 10);
    expect(beep.length).toBe(475_200);
    expect(bursts(beep)).toEqual(Array.from({ length: 10 }, (_, s) => [s * 48_000, 1920]));
  });

  it.each([
    [24, 2000], [25, 1920], [30, 1600], [50, 960], [60, 800],
  ])('a burst at %i fps is %i samples', (fps, length) => {
    const beep = makeBeep(fps, 3);
    expect(beep.length).toBe(3 * 48_000 - 4800);
    const runs = bursts(beep);
    expect(runs.map(([start]) => start)).toEqual([0, 48_000, 96_000]);
    for (const [, n] of runs) expect(n).toBe(length);
    expect(beep[48_000 + length]).toBe(0);
  });

  it.each([
    // fps, burst samples, first sample of the bursts of seconds 0, 1, 2, 9 (each with the frame nearest its second)
    [29.97, 1602, [0, 48_048, 96_096, 432_432]], // frames 0, 30, 60, 270
    [59.94, 801, [0, 48_048, 96_096, 431_631]], // frames 0, 60, 120, 539 (8.99232 s, just before 9 s)
    [23.976, 2002, [0, 48_048, 96_096, 432_432]], // frames 0, 24, 48, 216
  ])('at %d fps a burst is %i samples and starts with its flash frame', (fps, length, starts) => {
    const runs = bursts(makeBeep(fps, 10));
    expect(runs).toHaveLength(10);
    expect([0, 1, 2, 9].map((s) => runs[s]![0])).toEqual(starts);
    for (const [, n] of runs) expect(n).toBe(length);
  });

  it('rises over 2 ms, holds 0.3 and falls over 4 ms, starting at phase 0', () => {
    const beep = makeBeep(25, 2);
    const tone = (k: number) => Math.sin((2 * Math.PI * 1000 * k) / 48_000);
    const at = (k: number) => beep[48_000 + k]!;
    expect(at(0)).toBe(0);
    expect(at(12)).toBeCloseTo(tone(12) * 0.3 * (12 / 96), 6); // rising: sin(π/2) × 0.3 × 0.125
    expect(at(12)).toBeCloseTo(0.0375, 6);
    expect(at(96)).toBeCloseTo(0, 6); // a full period: sine back at 0
    expect(at(108)).toBeCloseTo(0.3, 6); // held at 0.3, crest of the sine
    expect(at(1920 - 36)).toBeCloseTo(tone(1884) * 0.3 * (36 / 192), 6); // falling
    expect(Math.max(...beep.subarray(0, 1920).map(Math.abs))).toBeCloseTo(0.3, 3);
  });

  it('leaves out a burst that would start in the last 0.1 s and cuts one that runs past the end', () => {
    const beep = makeBeep(1, 1.05); // 50 400 − 4800 samples: the burst of second 1 would start past the end
    expect(beep.length).toBe(45_600);
    expect(bursts(beep)).toEqual([[0, 45_600]]); // one frame at 1 fps is a whole second, cut at the end
  });

  it('asks for mono AAC-LC at 48 kHz, 96 kbit/s', () => {
    expect(aacConfig).toEqual({ codec: 'mp4a.40.2', sampleRate: 48_000, numberOfChannels: 1, bitrate: 96_000 });
  });
});

describe('audioBlocks', () => {
  it('cuts 10 s at 25 fps into nine one-second blocks and a last one of 43 200 samples', () => {
    const blocks = audioBlocks(makeBeep(25, 10));
    expect(blocks.map((b) => [b.offset, b.timestamp, b.samples.length])).toEqual([
      ...Array.from({ length: 9 }, (_, i) => [i * 48_000, i * 1_000_000, 48_000]),
      [432_000, 9_000_000, 43_200],
    ]);
  });

  it('keeps a 1 s loop at 60 fps in one block of 43 200 samples', () => {
    const blocks = audioBlocks(makeBeep(60, 1));
    expect(blocks.map((b) => [b.timestamp, b.samples.length])).toEqual([[0, 43_200]]);
  });

  it('gives the blocks the samples of the track, in order', () => {
    const track = makeBeep(25, 3);
    const joined = new Float32Array(track.length);
    for (const b of audioBlocks(track)) joined.set(b.samples, b.offset);
    expect(Buffer.compare(Buffer.from(joined.buffer), Buffer.from(track.buffer))).toBe(0);
  });
});

describe('encoderFeed', () => {
  it.each([
    // track length, delay, fed length
    [139_200, 0, 139_264],
    [139_200, 1606, 141_312],
    [1024, 0, 1024],
    [1024, 1, 2048],
    [0, 0, 0],
  ])('%i samples with a delay of %i are fed as %i', (length, delay, fed) => {
    const track = Float32Array.from({ length }, (_, k) => (k % 7) / 10);
    const feed = encoderFeed(track, delay);
    expect(feed.length).toBe(fed);
    expect(feed.subarray(0, length)).toEqual(track);
    expect(feed.subarray(length).every((v) => v === 0)).toBe(true);
  });
});
