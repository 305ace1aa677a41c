import { describe, expect, it } from 'vitest';
import { avcCodecFor, evenSize, frameDuration, frameTimestamp, isKeyFrame, planClip, videoBitrate } from './clip';

describe('level and bitrate', () => {
  it.each([
    // width, height, fps, macroblocks, codec, bitrate
    [1920, 1080, 25, 8160, 'avc1.640028', 10_000_000], // 7 776 000 raised to the floor
    [1920, 1080, 50, 8160, 'avc1.64002a', 15_552_000], // 408 000 MB/s exceeds level 4
    [2560, 1440, 60, 14_400, 'avc1.640033', 33_177_600], // fits 5's frame limit, not its rate
    [3840, 2160, 30, 32_400, 'avc1.640033', 37_324_800],
    [3840, 2160, 60, 32_400, 'avc1.640034', 74_649_600],
    [4096, 2160, 60, 34_560, 'avc1.640034', 79_626_240], // exactly level 5.2's rate
    [7680, 4320, 30, 129_600, 'avc1.64003c', 80_000_000], // 149 299 200 lowered to the cap
    [16384, 16384, 25, 1_048_576, 'avc1.64003c', 80_000_000], // no level fits: the last is asked for
  ])('%i × %i at %i fps', (width, height, fps, macroblocks, codec, bitrate) => {
    const plan = planClip({ width, height, fps, duration: 10 });
    expect(plan).toMatchObject({ width, height, macroblocks, codec, bitrate, frames: fps * 10 });
    expect(avcCodecFor(macroblocks, fps)).toBe(codec);
    expect(videoBitrate(width, height, fps)).toBe(bitrate);
  });

  it.each([
    // The level table's rate limits and the bitrate take the exact rate: 8160 × 60000 / 1001 = 489 111 MB/s.
    [1920, 1080, 59.94, 'avc1.64002a', 18_643_756],
    [1920, 1080, 29.97, 'avc1.640028', 10_000_000],
    // 14 400 × 119.88 = 1 726 274 MB/s: past level 5.1, within 5.2.
    [2560, 1440, 119.88, 'avc1.640034', 66_288_911],
    [3840, 2160, 23.976, 'avc1.640033', 29_830_010],
  ])('%i × %i at %d fps', (width, height, fps, codec, bitrate) => {
    expect(planClip({ width, height, fps, duration: 10 })).toMatchObject({ codec, bitrate });
  });

  it('rounds the bitrate half up', () => {
    // 1998 × 2000 × 25 × 0.15 = 14 985 000 exactly; 1999 × 1999 × 25 × 0.15 = 14 985 003.75
    expect(videoBitrate(1999, 1999, 25)).toBe(14_985_004);
  });
});

describe('frame size and count', () => {
  it.each([
    [1921, 1081, 1920, 1080],
    [1920, 1080, 1920, 1080],
    [3, 1, 2, 0],
  ])('%i × %i is encoded at %i × %i', (w, h, W, H) => {
    expect(evenSize(w, h)).toEqual([W, H]);
  });

  it.each([
    [25, 10, 250],
    [60, 1, 60],
    [24, 0.02, 0], // shorter than half a frame
    [30, 0.05, 2], // 1.5 frames round up
    [29.97, 10, 300], // 299.7: 10.010 s of frames
    [59.94, 10, 599], // 599.4
    [23.976, 60, 1439], // 1438.56
    [119.88, 1, 120],
  ])('%i fps × %f s holds %i frames', (fps, duration, frames) => {
    expect(planClip({ width: 64, height: 64, fps, duration }).frames).toBe(frames);
  });
});

describe('frame times', () => {
  it.each([
    // fps, duration µs, key spacing, timestamps of frames 1, 2, 3 and of frame fps − 1
    [24, 41_667, 48, [41_667, 83_333, 125_000], 958_333],
    [25, 40_000, 50, [40_000, 80_000, 120_000], 960_000],
    [30, 33_333, 60, [33_333, 66_667, 100_000], 966_667],
    [50, 20_000, 100, [20_000, 40_000, 60_000], 980_000],
    [60, 16_667, 120, [16_667, 33_333, 50_000], 983_333],
  ])('%i fps', (fps, duration, spacing, firsts, lastOfSecond) => {
    expect(frameDuration(fps)).toBe(duration);
    expect([1, 2, 3].map((k) => frameTimestamp(k, fps))).toEqual(firsts);
    expect(frameTimestamp(fps - 1, fps)).toBe(lastOfSecond);
    // Whole seconds land exactly, however long the loop: no drift from summing durations.
    expect(frameTimestamp(fps * 600, fps)).toBe(600_000_000);
    const keys = Array.from({ length: 10 * fps }, (_, k) => k).filter((k) => isKeyFrame(k, fps));
    expect(keys).toEqual([0, 1, 2, 3, 4].map((i) => i * spacing));
  });

  it.each([
    // fps, duration µs, key spacing, timestamps of frames 1, 2, 3 and of frame 300, frames in 600.6 s
    [29.97, 33_367, 60, [33_367, 66_733, 100_100], 10_010_000, 18_000],
    [59.94, 16_683, 120, [16_683, 33_367, 50_050], 5_005_000, 36_000],
    [23.976, 41_708, 48, [41_708, 83_417, 125_125], 12_512_500, 14_400],
    [119.88, 8342, 240, [8342, 16_683, 25_025], 2_502_500, 72_000],
  ])('%d fps: frame k at k × 1001 / N s, a key frame every 2 s rounded to a whole frame', (fps, duration, spacing, firsts, at300, frames) => {
    expect(frameDuration(fps)).toBe(duration);
    expect([1, 2, 3].map((k) => frameTimestamp(k, fps))).toEqual(firsts);
    expect(frameTimestamp(300, fps)).toBe(at300);
    // No drift over a long loop: frame `frames` lands on 600.6 s exactly.
    expect(frameTimestamp(frames, fps)).toBe(600_600_000);
    const keys = Array.from({ length: 5 * spacing }, (_, k) => k).filter((k) => isKeyFrame(k, fps));
    expect(keys).toEqual([0, 1, 2, 3, 4].map((i) => i * spacing));
  });

  it('stamps the last frame of a 10 s loop at 25 fps at 9.96 s', () => {
    expect(frameTimestamp(249, 25)).toBe(9_960_000);
  });
});
