import { describe, expect, it } from 'vitest';
import { crc32 } from './crc32';
import { dosDateTime } from './dosDateTime';
import { planZip } from './layout';
import { writeZip } from './writeZip';
import { ZipError } from './zipError';
import { zipFiles } from './zipFiles';

const utf8 = (s: string) => new TextEncoder().encode(s);
const text = (b: Uint8Array) => new TextDecoder().decode(b);

// 2026-12-13 19:27:39 local: odd seconds are halved with the remainder dropped.
const now = () => new Date(2026, 11, 13, 19, 27, 39);
const TIME = (19 << 11) | (27 << 5) | 19;
const DATE = (46 << 9) | (12 << 5) | 13;

// Test-side readers of the three records at the field offsets of the format.
function localHeader(zip: Uint8Array, at: number) {
  const v = new DataView(zip.buffer, zip.byteOffset + at);
  const n = v.getUint16(26, true);
  return {
    signature: v.getUint32(0, true), version: v.getUint16(4, true), flags: v.getUint16(6, true),
    method: v.getUint16(8, true), time: v.getUint16(10, true), date: v.getUint16(12, true),
    crc: v.getUint32(14, true), compressed: v.getUint32(18, true), size: v.getUint32(22, true),
    nameLength: n, extraLength: v.getUint16(28, true), name: text(zip.subarray(at + 30, at + 30 + n)),
  };
}

function centralHeader(zip: Uint8Array, at: number) {
  const v = new DataView(zip.buffer, zip.byteOffset + at);
  const n = v.getUint16(28, true);
  return {
    signature: v.getUint32(0, true), madeBy: v.getUint8(4), host: v.getUint8(5), version: v.getUint16(6, true),
    flags: v.getUint16(8, true), method: v.getUint16(10, true), time: v.getUint16(12, true),
    date: v.getUint16(14, true), crc: v.getUint32(16, true), compressed: v.getUint32(20, true),
    size: v.getUint32(24, true), nameLength: n, extraLength: v.getUint16(30, true),
    commentLength: v.getUint16(32, true), disk: v.getUint16(34, true), internal: v.getUint16(36, true),
    external: v.getUint32(38, true), localOffset: v.getUint32(42, true),
    name: text(zip.subarray(at + 46, at + 46 + n)),
  };
}

function endRecord(zip: Uint8Array, at: number) {
  const v = new DataView(zip.buffer, zip.byteOffset + at);
  return {
    signature: v.getUint32(0, true), disk: v.getUint16(4, true), centralDisk: v.getUint16(6, true),
    entriesHere: v.getUint16(8, true), entries: v.getUint16(10, true), centralSize: v.getUint32(12, true),
    centralOffset: v.getUint32(16, true), commentLength: v.getUint16(20, true),
  };
}

function expectZipError(run: () => unknown, code: number, message: string): void {
  let caught: unknown;
  try {
    run();
  } catch (e) {
    caught = e;
  }
  expect(caught).toBeInstanceOf(ZipError);
  expect(caught).toMatchObject({ code, message });
}

describe('writeZip layout', () => {
  const NAME = 'OUTPUT_1/barsmith_US_1920x1080.png'; // 34 bytes

  it.each([
    ['an empty file', new Uint8Array(0), 0x00000000],
    ['nine bytes', utf8('123456789'), 0xcbf43926],
    ['a 1000-byte file', new Uint8Array(1000).fill(0xa5), crc32(new Uint8Array(1000).fill(0xa5))],
  ])('one entry holding %s: every field at its offset', (_label, data, crc) => {
    const d = data.length;
    const zip = writeZip([[NAME, data]], { level: 0, now });
    expect(zip.length).toBe(166 + d);
    expect(localHeader(zip, 0)).toEqual({
      signature: 0x04034b50, version: 20, flags: 0, method: 0, time: TIME, date: DATE,
      crc, compressed: d, size: d, nameLength: 34, extraLength: 0, name: NAME,
    });
    expect(zip.subarray(64, 64 + d)).toEqual(data);
    expect(centralHeader(zip, 64 + d)).toEqual({
      signature: 0x02014b50, madeBy: 20, host: 0, version: 20, flags: 0, method: 0, time: TIME, date: DATE,
      crc, compressed: d, size: d, nameLength: 34, extraLength: 0, commentLength: 0, disk: 0,
      internal: 0, external: 0, localOffset: 0, name: NAME,
    });
    expect(endRecord(zip, 144 + d)).toEqual({
      signature: 0x06054b50, disk: 0, centralDisk: 0, entriesHere: 1, entries: 1,
      centralSize: 80, centralOffset: 64 + d, commentLength: 0,
    });
  });

  it('places a second entry after the first and points its central header at it', () => {
    const one = utf8('abc');
    const two = utf8('wxyz');
    const zip = writeZip([['a/one.bin', one], ['b/two.bin', two]], { now });
    const second = 30 + 9 + 3;
    const central = second + 30 + 9 + 4;
    expect(localHeader(zip, second)).toMatchObject({ name: 'b/two.bin', size: 4, crc: crc32(two) });
    expect(zip.subarray(second + 39, second + 43)).toEqual(two);
    expect(centralHeader(zip, central)).toMatchObject({ name: 'a/one.bin', localOffset: 0, crc: crc32(one) });
    expect(centralHeader(zip, central + 55)).toMatchObject({ name: 'b/two.bin', localOffset: second, size: 4 });
    expect(endRecord(zip, central + 110)).toMatchObject({ entries: 2, centralSize: 110, centralOffset: central });
    expect(zip.length).toBe(central + 110 + 22);
  });

  it('keeps the order of the list in the data and in the directory, numeric names included', () => {
    const names = ['z.png', '10', '9', 'A/b.png', 'a/b.png'];
    const zip = writeZip(new Map(names.map((n, i) => [n, new Uint8Array(i)])), { now });
    const end = endRecord(zip, zip.length - 22);
    const local: string[] = [];
    const central: string[] = [];
    let at = 0;
    for (let i = 0; i < end.entries; i++) {
      const h = localHeader(zip, at);
      local.push(h.name);
      at += 30 + h.nameLength + h.size;
    }
    at = end.centralOffset;
    for (let i = 0; i < end.entries; i++) {
      const h = centralHeader(zip, at);
      central.push(h.name);
      at += 46 + h.nameLength;
    }
    expect(local).toEqual(names);
    expect(central).toEqual(names);
  });

  it('writes an archive of no files as a bare end record', () => {
    const zip = writeZip([], { now });
    expect(endRecord(zip, 0)).toMatchObject({ signature: 0x06054b50, entries: 0, centralSize: 0, centralOffset: 0 });
    expect(zip.length).toBe(22);
  });

  it.each([
    ['OUTPUT_1/barsmith_US_1920x1080.png', 0],
    ['ÉCRAN/carte_é.png', 0x0800],
    ['LED/\u{1F642}.png', 0x0800],
    ['漢字', 0x0800],
  ])('%s gets flags %i in both headers and its UTF-8 bytes as name', (path, flags) => {
    const zip = writeZip([[path, utf8('x')]], { now });
    const n = utf8(path).length;
    expect(localHeader(zip, 0)).toMatchObject({ flags, nameLength: n, name: path });
    expect(centralHeader(zip, 30 + n + 1)).toMatchObject({ flags, nameLength: n, name: path });
  });
});

describe('DOS date and time', () => {
  it.each([
    [new Date(1980, 0, 1, 0, 0, 0), 0, (0 << 9) | (1 << 5) | 1],
    [new Date(2099, 11, 31, 23, 59, 59), (23 << 11) | (59 << 5) | 29, (119 << 9) | (12 << 5) | 31],
    [new Date(2024, 1, 29, 12, 0, 1), 12 << 11, (44 << 9) | (2 << 5) | 29],
  ])('%s', (when, time, date) => {
    expect(dosDateTime(when)).toEqual({ time, date });
  });

  it.each([
    ['2100', new Date(2100, 0, 1, 0, 0, 0)],
    ['1979', new Date(1979, 11, 31, 23, 59, 59)],
    ['an invalid clock', new Date(Number.NaN)],
  ])('a clock reading %s refuses the archive', (_label, when) => {
    expectZipError(() => writeZip([['a.png', utf8('x')]], { now: () => when }), 10, 'date not in range 1980-2099');
  });

  it('stamps every header of an archive with one reading of the clock', () => {
    let seconds = 58;
    const ticking = () => new Date(2026, 11, 13, 23, 59, seconds++);
    const zip = writeZip([['a.png', utf8('1')], ['b.png', utf8('2')]], { now: ticking });
    const headers = [localHeader(zip, 0), localHeader(zip, 36), centralHeader(zip, 72), centralHeader(zip, 123)];
    expect(headers.map((h) => [h.name, h.date, h.time])).toEqual([
      ['a.png', DATE, (23 << 11) | (59 << 5) | 29], ['b.png', DATE, (23 << 11) | (59 << 5) | 29],
      ['a.png', DATE, (23 << 11) | (59 << 5) | 29], ['b.png', DATE, (23 << 11) | (59 << 5) | 29],
    ]);
  });

  it('an archive of no files has no header to date, whatever the clock', () => {
    expect(writeZip([], { now: () => new Date(2100, 0, 1) })).toHaveLength(22);
  });
});

describe('format limits', () => {
  const entries = (count: number, nameLength: number, size: number) =>
    Array.from({ length: count }, () => ({ nameLength, size }));

  it('plans the one-entry archive', () => {
    expect(planZip([{ nameLength: 34, size: 7 }])).toEqual({
      localOffsets: [0], centralOffset: 71, centralSize: 80, totalLength: 173,
    });
  });

  it.each([
    ['65534 entries', entries(65534, 1, 0), null],
    ['65535 entries', entries(65535, 1, 0), 13],
    ['a 65535-byte name', entries(1, 65535, 0), null],
    ['a 65536-byte name', entries(1, 65536, 0), 11],
    ['data ending the directory offset at 0xFFFFFFFE', entries(1, 1, 0xfffffffe - 31), null],
    ['data ending it one byte later', entries(1, 1, 0xfffffffe - 30), 14],
    ['a file of 4 GiB', entries(1, 1, 2 ** 32), 14],
    ['two 3 GB files', entries(2, 1, 3e9), 14],
    ['a directory over 4 GiB of small files', entries(65534, 65535, 0), 14],
    ['too many entries, the last with a 65536-byte name', [...entries(65535, 1, 0), { nameLength: 65536, size: 0 }], 11],
  ])('%s', (_label, list, code) => {
    if (code === null) expect(() => planZip(list)).not.toThrow();
    else expect(() => planZip(list)).toThrow(expect.objectContaining({ code }));
  });

  it.each([
    ['too many files', Array.from({ length: 65535 }, (_, i) => [`f${i}`, new Uint8Array(0)] as const), 13,
      'too many files for a ZIP archive (65534 at most)'],
    ['a name over 65535 bytes', [['é'.repeat(32768), new Uint8Array(0)] as const], 11, 'filename too long'],
    ['a path given twice', [['a.png', utf8('1')], ['b.png', utf8('2')], ['a.png', utf8('3')]] as const, 12,
      'duplicate file name'],
    ['a name over 65535 bytes ahead of a path given twice',
      [['é'.repeat(32768), utf8('1')], ['a.png', utf8('2')], ['a.png', utf8('3')]] as const, 11, 'filename too long'],
  ])('writeZip refuses %s', (_label, files, code, message) => {
    expectZipError(() => writeZip(files, { now }), code, message);
  });
});

describe('zipFiles', () => {
  it('reads the blobs in list order into an application/zip blob', async () => {
    const entries = [
      { path: 'OUTPUT_2/b.png', blob: new Blob([utf8('second')]) },
      { path: 'OUTPUT_1/a.png', blob: new Blob([utf8('first'), utf8('!')]) },
    ];
    const blob = await zipFiles(entries, { now });
    expect(blob.type).toBe('application/zip');
    const expected = writeZip([['OUTPUT_2/b.png', utf8('second')], ['OUTPUT_1/a.png', utf8('first!')]], { now });
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(expected);
  });

  it('rejects with the writer error', async () => {
    await expect(zipFiles([{ path: 'a', blob: new Blob([]) }], { now: () => new Date(2100, 5, 1) }))
      .rejects.toMatchObject({ code: 10, message: 'date not in range 1980-2099' });
  });
});
