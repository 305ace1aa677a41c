// ZIP writer throughput: an archive of 50 PNG-sized files of 2 MB of
// incompressible bytes, the CRC-32 alone, and a plain memory copy of the same
// bytes as the physical limit. Prints a table; asserts nothing about speed.

import { crc32, writeZip, zipFiles } from '../../frontend/export/zip';

const fileCount = 50;
const fileSize = 2_000_000;
const totalBytes = fileCount * fileSize;
const runs = 7;

function noiseFile(seed: number): Uint8Array<ArrayBuffer> {
  const words = new Uint32Array(fileSize / 4);
  let x = seed | 1;
  for (let i = 0; i < words.length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    words[i] = x;
  }
  return new Uint8Array(words.buffer);
}

// The textbook one-byte-per-step loop, to show what the sliced tables buy.
const byteTable = (() => {
  const t = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  return t;
})();

function crc32Bytewise(bytes: Uint8Array): number {
  let c = -1;
  for (let i = 0; i < bytes.length; i++) c = (c >>> 8) ^ byteTable[(c ^ bytes[i]) & 0xff];
  return ~c >>> 0;
}

interface Row { label: string; times: number[] }

async function measure(label: string, run: () => unknown): Promise<Row> {
  await run(); // warm-up: compile and touch the memory once
  const times: number[] = [];
  for (let r = 0; r < runs; r++) {
    const start = performance.now();
    await run();
    times.push(performance.now() - start);
  }
  return { label, times };
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main(): Promise<void> {
  const files = Array.from({ length: fileCount }, (_, i) => noiseFile(0x9e3779b9 * (i + 1)));
  const pairs = files.map((bytes, i) => [`OUTPUT_${1 + (i % 4)}/barsmith_S${i}_1920x1080.png`, bytes] as const);
  const blobs = pairs.map(([path, bytes]) => ({ path, blob: new Blob([bytes]) }));
  const copyTarget = new Uint8Array(totalBytes);
  let sink = 0;

  const rows = [
    await measure('memory copy (physical limit)', () => {
      let at = 0;
      for (const f of files) {
        copyTarget.set(f, at);
        at += f.length;
      }
    }),
    await measure('memory copy into a new buffer', () => {
      const target = new Uint8Array(totalBytes);
      let at = 0;
      for (const f of files) {
        target.set(f, at);
        at += f.length;
      }
      sink ^= target[totalBytes - 1];
    }),
    await measure('crc32, slicing-by-16', () => {
      for (const f of files) sink ^= crc32(f);
    }),
    await measure('crc32, one byte per step', () => {
      for (const f of files) sink ^= crc32Bytewise(f);
    }),
    await measure('writeZip, 50 x 2 MB', () => {
      sink ^= writeZip(pairs).length;
    }),
    await measure('zipFiles, blobs in, blob out', async () => {
      sink ^= (await zipFiles(blobs)).size;
    }),
  ];

  const copyMs = median(rows[0].times);
  console.log(`ZIP writer: ${fileCount} files x ${fileSize / 1e6} MB = ${totalBytes / 1e6} MB, median and best of ${runs} runs`);
  console.log('| step | median ms | best ms | MB/s (median) | x copy time |');
  console.log('|---|---:|---:|---:|---:|');
  for (const { label, times } of rows) {
    const ms = median(times);
    const best = Math.min(...times);
    console.log(`| ${label} | ${ms.toFixed(1)} | ${best.toFixed(1)} | ${(totalBytes / 1e3 / ms).toFixed(0)} | ${(ms / copyMs).toFixed(2)} |`);
  }
  if (sink === 0.5) console.log(''); // keeps the results alive
}

await main();
