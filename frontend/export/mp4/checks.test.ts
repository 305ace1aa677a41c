import { describe, expect, it } from 'vitest';
import { MemoryTarget, Mp4Writer, type Mp4ColorSpace, type Mp4WriterOptions } from './index';
import { makeChunk, sampleBytes } from './testing/chunks';
import { findBox, fromHex, getBox, hex, readBoxes, words } from './testing/readBoxes';

const avcRecord = fromHex('0164001fffe1000467640015010004 68ebecb2'.replace(/\s/g, ''));

function newWriter(overrides: Partial<Mp4WriterOptions> = {}): { writer: Mp4Writer; target: MemoryTarget } {
  const target = new MemoryTarget();
  const writer = new Mp4Writer({
    target,
    video: { codec: 'avc', width: 640, height: 360, frameRate: 25 },
    audio: { codec: 'aac', sampleRate: 48000, numberOfChannels: 1 },
    fastStart: 'in-memory',
    creationTime: new Date('2030-06-01T12:00:00Z'),
    ...overrides,
  });
  return { writer, target };
}

const config = (colorSpace?: Mp4ColorSpace) => ({ decoderConfig: { codec: 'avc1.64001f', description: avcRecord, colorSpace } });
const key0 = () => makeChunk('key', 0, 40000, sampleBytes(1, 0));

function finish(writer: Mp4Writer, target: MemoryTarget) {
  writer.finalize();
  return readBoxes(new Uint8Array(target.buffer!));
}

/** A buffer that can no longer be read, as after a transfer. */
function detached(): ArrayBuffer {
  const buffer = new ArrayBuffer(8);
  structuredClone(buffer, { transfer: [buffer] });
  return buffer;
}

describe('options', () => {
  it.each([
    [{ width: 0 }, 'Invalid video width: 0. Must be a positive integer.'],
    [{ width: 640.5 }, 'Invalid video width: 640.5. Must be a positive integer.'],
    [{ height: -360 }, 'Invalid video height: -360. Must be a positive integer.'],
    [{ height: Number.NaN }, 'Invalid video height: NaN. Must be a positive integer.'],
    [{ frameRate: 29.97 }, 'Invalid video frame rate: 29.97. Must be a positive integer.'],
    [{ frameRate: 0 }, 'Invalid video frame rate: 0. Must be a positive integer.'],
    [{ width: 70000 }, 'Invalid video width: 70000. Must be a positive integer no larger than 65535.'],
  ])('refuses %o', (video, message) => {
    expect(() => newWriter({ video: { codec: 'avc', width: 640, height: 360, frameRate: 25, ...video } })).toThrow(message);
  });

  it.each<[Partial<Mp4WriterOptions>, string]>([
    [{ video: { codec: 'vp9' as 'avc', width: 640, height: 360, frameRate: 25 } }, 'Unsupported video codec: vp9.'],
    [{ audio: { codec: 'opus' as 'aac', sampleRate: 48000, numberOfChannels: 1 } }, 'Unsupported audio codec: opus.'],
    [{ fastStart: 'fragmented' as 'in-memory' }, 'Unsupported fastStart: fragmented.'],
    [{ firstTimestampBehavior: 'offset' as 'strict' }, 'Unsupported firstTimestampBehavior: offset.'],
    [{ audio: { codec: 'aac', sampleRate: 44100.5, numberOfChannels: 1 } }, 'Invalid audio sample rate: 44100.5. Must be a positive integer.'],
  ])('refuses options it cannot honour: %o', (options, message) => {
    expect(() => newWriter(options)).toThrow(message);
  });

  it('checks width before height before frame rate', () => {
    expect(() => newWriter({ video: { codec: 'avc', width: 0, height: 0, frameRate: 0 } })).toThrow('video width');
    expect(() => newWriter({ video: { codec: 'avc', width: 2, height: 0, frameRate: 0 } })).toThrow('video height');
  });

  it('writes only ftyp until finalize', () => {
    const { writer, target } = newWriter();
    writer.addVideoChunk(key0(), config());
    expect(target.buffer).toBeNull();
    expect(finish(writer, target).map((b) => b.type)).toEqual(['ftyp', 'moov', 'mdat']);
  });
});

describe('chunk checks', () => {
  it.each([
    ['type', makeChunk('frame', 0, 1, sampleBytes(1, 0)), "second argument (type) must be either 'key' or 'delta'."],
    ['negative timestamp', makeChunk('key', -1, 1, sampleBytes(1, 0)), 'third argument (timestamp) must be a non-negative real number.'],
    ['NaN timestamp', makeChunk('key', Number.NaN, 1, sampleBytes(1, 0)), 'third argument (timestamp) must be a non-negative real number.'],
    ['infinite duration', makeChunk('key', 0, Infinity, sampleBytes(1, 0)), 'fourth argument (duration) must be a non-negative real number.'],
    ['missing duration', makeChunk('key', 0, null, sampleBytes(1, 0)), 'fourth argument (duration) must be a non-negative real number.'],
  ])('refuses a chunk with a bad %s, naming the track kind', (_, chunk, message) => {
    const { writer } = newWriter();
    expect(() => writer.addVideoChunk(chunk)).toThrow(`addVideoChunkRaw's ${message}`);
    expect(() => writer.addAudioChunk(chunk)).toThrow(`addAudioChunkRaw's ${message}`);
  });

  it('refuses a first timestamp other than 0 with the full explanation', () => {
    const { writer } = newWriter();
    expect(() => writer.addVideoChunk(makeChunk('key', 40000, 40000, sampleBytes(1, 0)))).toThrow(new Error(
      'The first chunk for your media track must have a timestamp of 0 (received DTS=0.04).Non-zero first timestamps are often caused by '
      + 'directly piping frames or audio data from a MediaStreamTrack into the encoder. Their timestamps are typically relative to the age of '
      + 'thedocument, which is probably what you want.\n\nIf you want to offset all timestamps of a track such that the first one is zero, '
      + "set firstTimestampBehavior: 'offset' in the options.\n"));
  });

  // 1 041 667 µs does not survive a round trip through seconds (1041666.9999999999):
  // the message names the microseconds as they were received.
  it.each([[80000, 40000], [1041667, 1000000]])('refuses a timestamp that goes back from %i to %i and lets an equal one pass', (previous, next) => {
    const { writer } = newWriter();
    writer.addVideoChunk(key0(), config());
    writer.addVideoChunk(makeChunk('delta', previous, 40000, sampleBytes(1, 1)));
    expect(() => writer.addVideoChunk(makeChunk('delta', next, 40000, sampleBytes(1, 2))))
      .toThrow(new Error(`Timestamps must be monotonically increasing (DTS went from ${previous} to ${next}).`));
    expect(() => writer.addVideoChunk(makeChunk('delta', previous, 40000, sampleBytes(1, 2)))).not.toThrow();
  });

  it('leaves the file untouched by refused chunks', () => {
    const feed = (withRefusals: boolean) => {
      const { writer, target } = newWriter();
      const attempt = (add: () => void) => { if (withRefusals) expect(add).toThrow(); };
      attempt(() => writer.addAudioChunk(makeChunk('key', 21333, 21333, sampleBytes(2, 9))));
      writer.addVideoChunk(key0(), config());
      for (let k = 1; k < 40; k++) {
        attempt(() => writer.addVideoChunk(makeChunk('delta', (k - 2) * 40000, 40000, sampleBytes(1, 99)), config({ primaries: 'bt709' })));
        attempt(() => writer.addVideoChunk(makeChunk('other', k * 40000, 40000, sampleBytes(1, 99))));
        attempt(() => writer.addVideoChunk(makeChunk('delta', k * 40000 + 20000, 40000, sampleBytes(1, 99)), { decoderConfig: { description: detached() } }));
        writer.addVideoChunk(makeChunk(k % 25 ? 'delta' : 'key', k * 40000, 40000, sampleBytes(1, k)));
      }
      writer.addAudioChunk(makeChunk('key', 0, 21333, sampleBytes(2, 0)));
      writer.finalize();
      return hex(new Uint8Array(target.buffer!));
    };
    expect(feed(true)).toBe(feed(false));
  });

  it('refuses an audio chunk when the file has no audio track', () => {
    const { writer } = newWriter({ audio: undefined });
    expect(() => writer.addAudioChunk(makeChunk('key', 0, 1, sampleBytes(2, 0)))).toThrow('no audio track');
  });
});

describe('after finalize', () => {
  it('refuses further chunks and a second finalize', () => {
    const { writer } = newWriter();
    writer.addVideoChunk(key0(), config());
    writer.finalize();
    expect(() => writer.addVideoChunk(makeChunk('delta', 40000, 40000, sampleBytes(1, 1))))
      .toThrow(new Error('Cannot add new video or audio chunks after the file has been finalized.'));
    expect(() => writer.addAudioChunk(makeChunk('key', 0, 1, sampleBytes(2, 0))))
      .toThrow(new Error('Cannot add new video or audio chunks after the file has been finalized.'));
    expect(() => writer.addVideoChunk(makeChunk('nope', 40000, 40000, sampleBytes(1, 1)))).toThrow('(type)');
    expect(() => writer.finalize()).toThrow(new Error('Cannot finalize a muxer more than once.'));
  });

  it('refuses to finalize a video track without a decoder configuration, and stays usable', () => {
    const { writer, target } = newWriter();
    expect(() => writer.finalize()).toThrow('the video track has no decoder configuration');
    writer.addVideoChunk(key0(), { decoderConfig: { codec: 'avc1.64001f', description: new Uint8Array(0) } });
    expect(() => writer.finalize()).toThrow('the video track has no decoder configuration');
    writer.addVideoChunk(makeChunk('key', 40000, 40000, sampleBytes(1, 1)), config());
    expect(getBox(finish(writer, target), 'moov/trak/mdia/minf/stbl/stsd/avc1/avcC').payload).toEqual(avcRecord);
  });
});

describe('decoder configuration', () => {
  it('keeps earlier fields that a later configuration leaves out, and copies the description', () => {
    const { writer, target } = newWriter();
    const description = avcRecord.slice();
    writer.addVideoChunk(key0(), config({ primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false }));
    description.fill(0); // the caller may reuse its buffer
    const later = fromHex('01640028ffe1000467640028010004 68ebecb2'.replace(/\s/g, ''));
    writer.addVideoChunk(makeChunk('key', 40000, 40000, sampleBytes(1, 1)), { decoderConfig: { codec: 'avc1.640028', description: later.buffer, colorSpace: undefined } });
    const entry = getBox(finish(writer, target), 'moov/trak/mdia/minf/stbl/stsd/avc1');
    expect(getBox(entry.children, 'avcC').payload).toEqual(later);
    expect(hex(getBox(entry.children, 'colr').payload)).toBe('6e636c78000100010001' + '00');
  });

  it.each<[string, Mp4ColorSpace | undefined, string | null]>([
    ['sRGB canvas', { primaries: 'bt709', transfer: 'iec61966-2-1', matrix: 'rgb', fullRange: true }, '0001 000d 0000 80'],
    ['BT.709 limited', { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false }, '0001 0001 0001 00'],
    ['PAL', { primaries: 'bt470bg', transfer: 'smpte170m', matrix: 'bt470bg', fullRange: null }, '0005 0006 0005 00'],
    ['NTSC', { primaries: 'smpte170m', transfer: 'smpte170m', matrix: 'smpte170m' }, '0006 0006 0006 00'],
    ['unknown names', { primaries: 'bt2020', transfer: 'pq', matrix: 'toString' }, '0000 0000 0000 00'],
    ['empty', {}, '0000 0000 0000 00'],
    ['platform object with getters', new (class {
      get primaries() { return 'bt709'; }
      get transfer() { return 'iec61966-2-1'; }
      get matrix() { return 'rgb'; }
      get fullRange() { return true; }
    })(), '0001 000d 0000 80'],
    ['no colour space', undefined, null],
  ])('maps the %s colour space into colr', (_, colorSpace, expected) => {
    const { writer, target } = newWriter();
    writer.addVideoChunk(key0(), config(colorSpace));
    const colr = findBox(finish(writer, target), 'moov/trak/mdia/minf/stbl/stsd/avc1/colr');
    if (expected === null) expect(colr).toBeUndefined();
    else expect(hex(colr!.bytes)).toBe(`00000013636f6c726e636c78${expected.replace(/\s/g, '')}`);
  });
});

describe('creation time', () => {
  // 2040-02-06 06:28:16 UTC is 2^32 seconds after 1904.
  it.each([
    ['2040-02-06T06:28:15Z', 0, 'ffffffff'],
    ['2040-02-06T06:28:16Z', 1, '0000000100000000'],
    ['2100-01-01T00:00:00Z', 1, (Date.UTC(2100, 0, 1) / 1000 + 2_082_844_800).toString(16).padStart(16, '0')],
  ])('at %s writes version %i headers', (when, version, time) => {
    const { writer, target } = newWriter({ creationTime: new Date(when) });
    writer.addVideoChunk(key0(), config());
    writer.addAudioChunk(makeChunk('key', 0, 21333, sampleBytes(2, 0)));
    const boxes = finish(writer, target);
    const sizes = version ? [120, 104, 44] : [108, 92, 32];
    for (const trak of ['moov/trak[0]', 'moov/trak[1]']) {
      const found = ['moov/mvhd', `${trak}/tkhd`, `${trak}/mdia/mdhd`].map((path) => getBox(boxes, path));
      expect(found.map((b) => b.size)).toEqual(sizes);
      for (const b of found) {
        expect(b.payload[0]).toBe(version);
        expect(hex(b.payload.subarray(4, 4 + time.length))).toBe(time + time); // creation = modification
      }
    }
    // Durations keep their meaning in either width: 40 ms video, 1 frame of 25 fps.
    const mdhd = getBox(boxes, 'moov/trak[0]/mdia/mdhd').payload;
    expect(hex(mdhd.subarray(mdhd.length - (version ? 16 : 12), mdhd.length - 4))).toBe(version ? '000000190000000000000001' : '0000001900000001');
    expect(words(getBox(boxes, 'moov/mvhd'))[version ? 6 : 3]).toBe(40);
  });
});

describe('the audio track alone, and its edit set late', () => {
  it('writes an audio-only file, refuses video chunks in it and a file with no track at all', () => {
    const { writer, target } = newWriter({ video: undefined });
    expect(() => writer.addVideoChunk(key0(), config())).toThrow('no video track');
    writer.addAudioChunk(makeChunk('key', 0, 21333, sampleBytes(2, 0)));
    const boxes = finish(writer, target);
    expect(getBox(boxes, 'moov').children.filter((b) => b.type === 'trak')).toHaveLength(1);
    expect(findBox(boxes, 'moov/trak/mdia/minf/stbl/stsd/mp4a')).toBeDefined();
    expect(() => newWriter({ video: undefined, audio: undefined })).toThrow('A file needs a video or an audio track.');
  });

  it('gives the same file whether the priming is known at the start or only before finalize', () => {
    const feed = (late: boolean) => {
      const { writer, target } = newWriter({ audio: { codec: 'aac', sampleRate: 48000, numberOfChannels: 1, ...(late ? {} : { primingSamples: 1600, presentedSamples: 4000 }) } });
      writer.addVideoChunk(key0(), config());
      for (let i = 0; i < 6; i++) writer.addAudioChunk(makeChunk('key', Math.floor(i * 1024e6 / 48000 + 0.5), 21333, sampleBytes(2, i)));
      if (late) writer.skipAudioPriming(1600, 4000);
      writer.finalize();
      return hex(new Uint8Array(target.buffer!));
    };
    expect(feed(true)).toBe(feed(false));
    expect(feed(true)).toContain(hex(new TextEncoder().encode('elst')));
  });

  it.each([
    ['no audio track', () => newWriter({ audio: undefined }).writer, 1600, 'Cannot skip audio priming: the file has no audio track.'],
    ['a fractional priming', () => newWriter().writer, 1.5, 'Invalid audio priming: 1.5. Must be a whole number of samples.'],
    ['a finalized file', () => { const { writer } = newWriter(); writer.addVideoChunk(key0(), config()); writer.finalize(); return writer; }, 1600,
      'Cannot change the audio edit after the file has been finalized.'],
  ])('refuses a late edit on %s', (_, make, priming, message) => {
    expect(() => make().skipAudioPriming(priming)).toThrow(message);
  });
});
