import { describe, expect, it } from 'vitest';
import { makeChunk } from '../mp4/testing/chunks';
import { AudioStamper, VideoChunkCheck } from './stamps';

describe('AudioStamper', () => {
  it('stamps 20 000 µs AAC chunks from the samples they hold', () => {
    const stamper = new AudioStamper();
    const stamped = Array.from({ length: 470 }, (_, n) => stamper.stamp(makeChunk('key', n * 20_000, 20_000, new Uint8Array([n & 0xff]))));
    expect(stamped.slice(0, 4).map((c) => [c.timestamp, c.duration])).toEqual([[0, 21_333], [21_333, 21_334], [42_667, 21_333], [64_000, 21_333]]);
    // Chunk 375 starts at sample 384 000 = 8 s; the encoder's own stamp said 7.5 s.
    expect(stamped[375]!.timestamp).toBe(8_000_000);
    // Durations add up to the stamps: no drift over the whole track.
    expect(stamped[469]!.timestamp + stamped[469]!.duration!).toBe(Math.floor(470 * 1024 * 1e6 / 48_000 + 0.5));
  });

  it('passes the type and the bytes through', () => {
    const stamped = new AudioStamper().stamp(makeChunk('key', 5, 20_000, new Uint8Array([7, 8, 9])));
    const bytes = new Uint8Array(stamped.byteLength);
    stamped.copyTo(bytes);
    expect([stamped.type, [...bytes]]).toEqual(['key', [7, 8, 9]]);
  });
});

describe('VideoChunkCheck', () => {
  it('accepts exactly the frames submitted, in order', () => {
    const check = new VideoChunkCheck(3, 30);
    for (const timestamp of [0, 33_333, 66_667]) check.accept({ timestamp });
    expect(() => check.finish()).not.toThrow();
  });

  it("takes GStreamer's 1 µs truncation as the frame's own stamp", () => {
    // 201 / 25 s = 8 040 000 µs comes back from GStreamer as 8 039 999 µs.
    const check = new VideoChunkCheck(203, 25);
    for (let k = 0; k < 201; k++) check.accept({ timestamp: k * 40_000 });
    check.accept({ timestamp: 8_039_999 });
    check.accept({ timestamp: 8_080_001 });
    expect(() => check.finish()).not.toThrow();
  });

  it.each([
    ['a missing frame', [0, 40_000], 'The video encoder returned 2 of 3 frames; the clip would be incomplete.'],
    ['a frame stamped 2 µs off', [0, 40_002], 'The video encoder returned frame 2 stamped 40002 µs instead of 40000 µs; the clip would not be frame-exact.'],
    ['a moved frame', [0, 80_000], 'The video encoder returned frame 2 stamped 80000 µs instead of 40000 µs; the clip would not be frame-exact.'],
    ['an extra frame', [0, 40_000, 80_000, 120_000], 'The video encoder returned more frames than the 3 submitted (one stamped 120000 µs).'],
  ])('refuses %s', (_, stamps, message) => {
    const check = new VideoChunkCheck(3, 25);
    expect(() => { for (const timestamp of stamps) check.accept({ timestamp }); check.finish(); }).toThrow(message);
  });
});
