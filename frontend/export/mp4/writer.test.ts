import { describe, expect, it } from 'vitest';
import { MemoryTarget, Mp4Writer, type Mp4ColorSpace, type Mp4WriterOptions } from './index';
import { makeChunk, sampleBytes } from './testing/chunks';
import { fromHex, getBox, findBox, hex, readBoxes, readSamples, words, type ReadBox } from './testing/readBoxes';

// 2026-01-01T00:00:00Z in seconds since 1904.
const created = new Date('2026-01-01T00:00:00Z');
const C = (Date.UTC(2026, 0, 1) / 1000 + 2_082_844_800).toString(16).padStart(8, '0');
const avcRecord = fromHex('0164001fffe1001967640015acd94141fb0110000003001000000303c0f162d96001000568ebecb22c'); // R = 42
const R = avcRecord.length;

interface Clip {
  fps?: number;
  seconds?: number;
  keyEvery?: number | null; // null: every frame is a key frame
  colorSpace?: Mp4ColorSpace;
  audioFrames?: number;
  audioDescription?: Uint8Array;
  creationTime?: Date;
}

const video = (fps: number) => ({ codec: 'avc' as const, width: 1920, height: 1080, frameRate: fps });

function mux(clip: Clip = {}): { file: Uint8Array; boxes: ReadBox[] } {
  const fps = clip.fps ?? 25;
  const frames = Math.round(fps * (clip.seconds ?? 10));
  const keyEvery = clip.keyEvery === undefined ? 2 * fps : clip.keyEvery;
  const target = new MemoryTarget();
  const options: Mp4WriterOptions = { target, video: video(fps), fastStart: 'in-memory', creationTime: clip.creationTime ?? created };
  if (clip.audioFrames !== undefined) options.audio = { codec: 'aac', sampleRate: 48000, numberOfChannels: 1 };
  const writer = new Mp4Writer(options);
  for (let k = 0; k < frames; k++) {
    const key = keyEvery === null || k % keyEvery === 0;
    const metadata = k === 0 ? { decoderConfig: { codec: 'avc1.64001f', description: avcRecord, colorSpace: clip.colorSpace } } : undefined;
    writer.addVideoChunk(makeChunk(key ? 'key' : 'delta', Math.floor(k * 1e6 / fps + 0.5), Math.floor(1e6 / fps + 0.5), sampleBytes(1, k, 10 + (k % 7))), metadata);
  }
  for (let i = 0; i < (clip.audioFrames ?? 0); i++) {
    const metadata = i === 0 && clip.audioDescription ? { decoderConfig: { codec: 'mp4a.40.2', description: clip.audioDescription } } : undefined;
    writer.addAudioChunk(makeChunk('key', Math.floor(i * 1024e6 / 48000 + 0.5), 21333, sampleBytes(2, i, 6)), metadata);
  }
  writer.finalize();
  const file = new Uint8Array(target.buffer!);
  return { file, boxes: readBoxes(file) };
}

const matrix = '00010000 00000000 00000000 00000000 00010000 00000000 00000000 00000000 40000000';
const stbl = (trak: number, child: string) => `moov/trak[${trak}]/mdia/minf/stbl/${child}`;

describe('a 10 s 25 fps video-only clip', () => {
  const { file, boxes } = mux();

  it('lays out ftyp, moov, mdat with the first chunk right after the mdat header', () => {
    expect(boxes.map((b) => b.type)).toEqual(['ftyp', 'moov', 'mdat']);
    expect(getBox(boxes, 'moov').size).toBe(1701 + R);
    expect(words(getBox(boxes, stbl(0, 'stco')))[1]).toBe(1737 + R);
    expect(getBox(boxes, 'mdat').start + 8).toBe(1737 + R);
    expect(getBox(boxes, 'mdat').start + getBox(boxes, 'mdat').size).toBe(file.length);
  });

  it.each([
    ['ftyp', '0000001c 66747970 69736f6d 00000200 69736f6d 61766331 6d703431'],
    ['moov/mvhd', `0000006c 6d766864 00000000 ${C} ${C} 000003e8 00002710 00010000 0100 ${'00'.repeat(10)} ${matrix} ${'00'.repeat(24)} 00000002`],
    ['moov/trak/tkhd', `0000005c 746b6864 00000003 ${C} ${C} 00000001 00000000 00002710 ${'00'.repeat(8)} 0000 0000 0000 0000 ${matrix} 07800000 04380000`],
    ['moov/trak/mdia/mdhd', `00000020 6d646864 00000000 ${C} ${C} 00000019 000000fa 55c4 0000`],
    ['moov/trak/mdia/hdlr', `0000002f 68646c72 00000000 6d686c72 76696465 ${'00'.repeat(12)} 747261636b6c696e652d68646c7200`],
    ['moov/trak/mdia/minf/vmhd', '00000014 766d6864 00000001 0000 000000000000'],
    ['moov/trak/mdia/minf/dinf', '00000024 64696e66 0000001c 64726566 00000000 00000001 0000000c 75726c20 00000001'],
    [stbl(0, 'stsd'), `${(110 + R).toString(16).padStart(8, '0')} 73747364 00000000 00000001 ${(94 + R).toString(16).padStart(8, '0')} 61766331 000000000000 0001 0000 0000 ${'00'.repeat(12)} 0780 0438 00480000 00480000 00000000 0001 ${'00'.repeat(32)} 0018 ffff ${(8 + R).toString(16).padStart(8, '0')} 61766343 ${hex(avcRecord)}`],
    [stbl(0, 'stts'), '00000018 73747473 00000000 00000001 000000fa 00000001'],
    [stbl(0, 'stss'), '00000024 73747373 00000000 00000005 00000001 00000033 00000065 00000097 000000c9'],
    [stbl(0, 'stsc'), '00000028 73747363 00000000 00000002 00000001 0000000d 00000001 00000014 00000003 00000001'],
  ])('writes %s byte for byte', (path, expected) => {
    expect(hex(getBox(boxes, path).bytes)).toBe(expected.replace(/\s+/g, ''));
  });

  it('lists 250 sample sizes and 20 chunk offsets that lead to the right bytes', () => {
    expect(words(getBox(boxes, stbl(0, 'stsz'))).slice(0, 2)).toEqual([0, 250]);
    expect(words(getBox(boxes, stbl(0, 'stco')))[0]).toBe(20);
    const samples = readSamples(file, getBox(boxes, 'moov/trak'));
    samples.forEach((sample, k) => expect(hex(sample)).toBe(hex(sampleBytes(1, k, 10 + (k % 7)))));
  });
});

describe('chunking', () => {
  it.each([[24, 12], [25, 13], [30, 15], [50, 25], [60, 30]])('puts %i fps video in chunks of %i samples', (fps, perChunk) => {
    const { boxes } = mux({ fps, seconds: 10 });
    const runs = words(getBox(boxes, stbl(0, 'stsc')));
    const chunks = Math.ceil(10 * fps / perChunk);
    const last = 10 * fps - (chunks - 1) * perChunk;
    expect(runs).toEqual(last === perChunk ? [1, 1, perChunk, 1] : [2, 1, perChunk, 1, chunks, last, 1]);
    expect(words(getBox(boxes, stbl(0, 'stts')))).toEqual([1, 10 * fps, 1]);
  });

  it('interleaves chunks as they close: video 1..n-1, audio 1..m-1, video n, audio m', () => {
    // 2 s of video (chunks of 13, 13, 13, 11) and 94 AAC frames (24, 24, 24, 22).
    const { file, boxes } = mux({ seconds: 2, audioFrames: 94 });
    const placed = [0, 1].flatMap((trak) =>
      words(getBox(boxes, stbl(trak, 'stco'))).slice(1).map((offset, i) => ({ offset, name: `${trak ? 'A' : 'V'}${i + 1}` })));
    placed.sort((a, b) => a.offset - b.offset);
    expect(placed.map((p) => p.name)).toEqual(['V1', 'V2', 'V3', 'A1', 'A2', 'A3', 'V4', 'A4']);
    expect(placed[0]!.offset).toBe(getBox(boxes, 'mdat').start + 8);
    readSamples(file, getBox(boxes, 'moov/trak[1]')).forEach((sample, i) => expect(hex(sample)).toBe(hex(sampleBytes(2, i, 6))));
    readSamples(file, getBox(boxes, 'moov/trak[0]')).forEach((sample, k) => expect(hex(sample)).toBe(hex(sampleBytes(1, k, 10 + (k % 7)))));
    expect(words(getBox(boxes, 'moov/mvhd')).at(-1)).toBe(3);
  });
});

describe('sample tables', () => {
  it('leaves stss out when every sample is a key sample', () => {
    const { boxes } = mux({ seconds: 1, keyEvery: null, audioFrames: 10 });
    expect(findBox(boxes, stbl(0, 'stss'))).toBeUndefined();
    expect(findBox(boxes, stbl(1, 'stss'))).toBeUndefined();
    expect(findBox(boxes, stbl(0, 'stsz'))).toBeDefined();
  });

  // Video at 25 fps counts in 25 units per second (one per frame).
  it.each([
    ['a dropped frame: a run of 2-unit deltas between runs of 1', [0, 40000, 80000, 160000, 200000, 240000], 40000, [3, 2, 1, 1, 2, 3, 1]],
    ['a first delta of 2, then 1s', [0, 80000, 120000, 160000], 40000, [2, 1, 2, 3, 1]],
    ['timestamps a microsecond off the grid, rounded without drift', [0, 40001, 79999, 120000], 40000, [1, 4, 1]],
    ['a single sample, which keeps its own duration', [0], 80000, [1, 1, 2]],
  ])('writes stts for %s', (_name, timestamps, duration, expected) => {
    const target = new MemoryTarget();
    const writer = new Mp4Writer({ target, video: video(25), fastStart: 'in-memory', creationTime: created });
    timestamps.forEach((t, k) => writer.addVideoChunk(makeChunk(k ? 'delta' : 'key', t, duration, sampleBytes(1, k)),
      k ? undefined : { decoderConfig: { codec: 'avc1.64001f', description: avcRecord } }));
    writer.finalize();
    expect(words(getBox(readBoxes(new Uint8Array(target.buffer!)), stbl(0, 'stts')))).toEqual(expected);
  });

  it('times AAC frames against the running sum of whole units', () => {
    // Timestamps rounded to microseconds still give exactly 1024 units per frame.
    const { boxes } = mux({ seconds: 1, audioFrames: 94 });
    expect(words(getBox(boxes, stbl(1, 'stts')))).toEqual([1, 94, 1024]);
    // mdhd: 48 000 units per second; the end is the last frame's time plus its duration.
    const mdhd = words(getBox(boxes, 'moov/trak[1]/mdia/mdhd'));
    expect(mdhd[2]).toBe(48000);
    expect(mdhd[3]).toBe(Math.floor((Math.floor(93 * 1024e6 / 48000 + 0.5) + 21333) / 1e6 * 48000 + 0.5));
  });
});

describe('audio sample entry', () => {
  it('writes the preset AudioSpecificConfig in a 51-byte esds when the encoder reports none', () => {
    const { boxes } = mux({ seconds: 1, audioFrames: 3 });
    expect(hex(getBox(boxes, stbl(1, 'stsd/mp4a')).bytes)).toBe([
      '00000057 6d703461 000000000000 0001 0000 0000 00000000 0001 0010 0000 0000 bb800000',
      '00000033 65736473 00000000 03808080 22 0001 00 04808080 14 40 15 000000 0001fc17 0001fc17 05808080 02 1188 06808080 01 02',
    ].join('').replace(/\s+/g, ''));
    expect(hex(getBox(boxes, 'moov/trak[1]/mdia/minf/smhd').bytes)).toBe('00000010736d68640000000000000000');
    const tkhd = words(getBox(boxes, 'moov/trak[1]/tkhd'));
    expect([tkhd[2], tkhd[8], tkhd[18], tkhd[19]]).toEqual([2, 0x01000000, 0, 0]); // id 2, volume 1.0, no size
  });

  it("takes the encoder's description over the preset", () => {
    const { boxes } = mux({ seconds: 1, audioFrames: 3, audioDescription: fromHex('119056e500') });
    const esds = getBox(boxes, stbl(1, 'stsd/mp4a/esds'));
    expect(esds.size).toBe(54);
    expect(hex(esds.payload.subarray(-16))).toBe('0580808005119056e500068080800102');
    expect(hex(esds.payload.subarray(4, 9))).toBe('0380808025');
  });
});
