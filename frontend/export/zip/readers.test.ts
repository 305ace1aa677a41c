// Archives checked by independent readers: Info-ZIP's `unzip -t` and Python's zipfile.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { crc32 } from './crc32';
import { writeZip } from './writeZip';
import { noise } from '../testing/noise';

const dir = mkdtempSync(join(tmpdir(), 'barsmith-zip-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const now = () => new Date(2026, 11, 13, 19, 27, 38);


function save(name: string, zip: Uint8Array): string {
  const file = join(dir, name);
  writeFileSync(file, zip);
  return file;
}

function unzipTest(file: string, quiet = false): { status: number | null; output: string } {
  const run = spawnSync('unzip', [quiet ? '-tq' : '-t', file], { encoding: 'utf8', maxBuffer: 64 << 20 });
  return { status: run.status, output: run.stdout + run.stderr };
}

interface PyEntry { name: string; crc: number; size: number; flags: number; dateTime: number[]; zlibCrc?: number; data?: string }

// Lists every entry as the reader sees it. With data, every entry is read,
// which makes zipfile check its CRC; without, only the directory is listed.
const PY_READ = `
import base64, json, sys, zipfile, zlib
with_data = sys.argv[2] == 'data'
with zipfile.ZipFile(sys.argv[1]) as z:
    out = []
    for info in z.infolist():
        entry = dict(name=info.filename, crc=info.CRC, size=info.file_size, flags=info.flag_bits,
                     dateTime=list(info.date_time))
        if with_data:
            data = z.read(info)
            entry.update(zlibCrc=zlib.crc32(data), data=base64.b64encode(data).decode())
        out.append(entry)
    print(json.dumps(out))
`;

function pythonRead(file: string, withData: boolean): PyEntry[] {
  const args = ['-c', PY_READ, file, withData ? 'data' : 'list'];
  return JSON.parse(execFileSync('python3', args, { encoding: 'utf8', maxBuffer: 256 << 20 }));
}

describe('archives read by unzip and Python zipfile', () => {
  const files: [string, Uint8Array][] = [
    ['OUTPUT_1/barsmith_US_1920x1080.png', noise(3_000_001, 1)],
    ['OUTPUT_1/barsmith_US_2_1920x1080.png', new Uint8Array(0)],
    ['ÉCRAN 2/carte_é_\u{1F642}.png', noise(1023, 2)],
    ['card/barsmith_card_64x64.png', noise(17, 3)],
  ];
  const file = save('mixed.zip', writeZip(files, { now }));

  it('unzip -t finds no errors', () => {
    const { status, output } = unzipTest(file);
    expect(output).toContain('No errors detected');
    expect(status).toBe(0);
  });

  it('Python reads back every name, byte, CRC, flag and time', () => {
    const entries = pythonRead(file, true);
    expect(entries.map((e) => e.name)).toEqual(files.map(([path]) => path));
    entries.forEach((entry, i) => {
      const bytes = files[i][1];
      expect(Buffer.from(entry.data ?? '', 'base64').equals(bytes), entry.name).toBe(true);
      expect(entry).toMatchObject({ crc: crc32(bytes), zlibCrc: crc32(bytes), size: bytes.length });
      expect(entry.dateTime).toEqual([2026, 12, 13, 19, 27, 38]);
      expect(entry.flags).toBe(i === 2 ? 0x0800 : 0);
    });
  });

  it('the largest entry count the writer allows opens in both readers', () => {
    const many = Array.from({ length: 65534 }, (_, i) => [`OUT/${i}.png`, new Uint8Array([i & 0xff])] as const);
    const big = save('many.zip', writeZip(many, { now }));
    const { status, output } = unzipTest(big, true);
    expect(output).toContain('No errors detected');
    expect(status).toBe(0);
    const entries = pythonRead(big, false);
    expect(entries).toHaveLength(65534);
    expect(entries[65533]).toMatchObject({ name: 'OUT/65533.png', size: 1, crc: crc32(new Uint8Array([65533 & 0xff])) });
  }, 60_000);
});
