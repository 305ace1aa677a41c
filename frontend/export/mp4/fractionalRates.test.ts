import { describe, expect, it } from 'vitest';
import { frameRateOf } from '../../render/index';
import { frameCount, frameDuration, frameTimestamp, isKeyFrame } from '../video/clip';
import { MemoryTarget, Mp4Writer } from './index';
import { makeChunk, sampleBytes } from './testing/chunks';
import { fromHex, getBox, readBoxes, words } from './testing/readBoxes';

// A fractional rate's track counts N units a second and D a frame (30000 and
// 1001 at 29.97), so every sample lasts the same whole number of units and
// the file's rate is exactly N / D.
const created = new Date('2026-01-01T00:00:00Z');
const avcRecord = fromHex('0164001fffe1001967640015acd94141fb0110000003001000000303c0f162d96001000568ebecb22c');
const stbl = (child: string) => `moov/trak/mdia/minf/stbl/${child}`;

/** A clip stamped as the export stamps it: frame k at k × D / N s, rounded to a microsecond once. */
function clip(fps: number, seconds: number) {
  const rate = frameRateOf(fps);
  const target = new MemoryTarget();
  const writer = new Mp4Writer({ target, video: { codec: 'avc', width: 640, height: 360, frameRate: rate }, fastStart: 'in-memory', creationTime: created });
  const frames = frameCount(fps, seconds);
  for (let k = 0; k < frames; k++) {
    writer.addVideoChunk(makeChunk(isKeyFrame(k, fps) ? 'key' : 'delta', frameTimestamp(k, fps), frameDuration(fps), sampleBytes(1, k)),
      k === 0 ? { decoderConfig: { codec: 'avc1.64001f', description: avcRecord } } : undefined);
  }
  writer.finalize();
  return { frames, boxes: readBoxes(new Uint8Array(target.buffer!)) };
}

describe('fractional rates in the file', () => {
  it.each([
    // fps, seconds, frames, timescale, units a frame, movie ms, key samples (1-based)
    [29.97, 10, 300, 30000, 1001, 10010, [1, 61, 121, 181, 241]],
    [59.94, 10, 599, 60000, 1001, 9993, [1, 121, 241, 361, 481]],
    [23.976, 10, 240, 24000, 1001, 10010, [1, 49, 97, 145, 193]],
    [119.88, 2, 240, 120000, 1001, 2002, [1]],
    [29.97, 600, 17982, 30000, 1001, 599999, null], // ten minutes of drop-frame timecode
  ])('%d fps, %i s: %i frames, timescale %i, every frame %i units, %i ms', (fps, seconds, frames, timescale, delta, ms, keys) => {
    const { frames: made, boxes } = clip(fps, seconds);
    expect(made).toBe(frames);
    expect(words(getBox(boxes, stbl('stts')))).toEqual([1, frames, delta]);
    const mdhd = words(getBox(boxes, 'moov/trak/mdia/mdhd'));
    expect([mdhd[2], mdhd[3]]).toEqual([timescale, frames * delta]);
    expect(words(getBox(boxes, 'moov/mvhd'))[3]).toBe(ms);
    expect(words(getBox(boxes, 'moov/trak/tkhd'))[4]).toBe(ms);
    if (keys) expect(words(getBox(boxes, stbl('stss'))).slice(1)).toEqual(keys);
  });

  it.each([
    [{ num: 30000, den: 0 }, 'Invalid video frame rate: 30000/0. Must be a fraction of positive integers.'],
    [{ num: 29.97, den: 1 }, 'Invalid video frame rate: 29.97/1. Must be a fraction of positive integers.'],
    [{ num: -30000, den: 1001 }, 'Invalid video frame rate: -30000/1001. Must be a fraction of positive integers.'],
  ])('refuses the rate %o', (frameRate, message) => {
    expect(() => new Mp4Writer({ target: new MemoryTarget(), video: { codec: 'avc', width: 640, height: 360, frameRate }, fastStart: 'in-memory' }))
      .toThrow(message);
  });
});
