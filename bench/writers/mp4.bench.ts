// MP4 writer throughput: muxing a 1080p clip and a minute of 4K60 from
// synthetic chunk sizes, against a plain memory copy of the same bytes (the
// physical limit: the writer must at least move every byte once).
import { performance } from 'node:perf_hooks';
import { MemoryTarget, Mp4Writer, type Mp4EncodedChunk } from '../../frontend/export/mp4/index';

interface Clip {
  name: string;
  width: number;
  height: number;
  fps: number;
  frames: number;
  keyBytes: number;
  deltaBytes: number;
  runs: number;
}

const clips: Clip[] = [
  { name: '1080p25, 250 frames', width: 1920, height: 1080, fps: 25, frames: 250, keyBytes: 180_000, deltaBytes: 46_000, runs: 9 },
  { name: '2160p60, 60 s', width: 3840, height: 2160, fps: 60, frames: 3600, keyBytes: 600_000, deltaBytes: 164_000, runs: 3 },
];

const aacFrameBytes = 280;
const avcRecord = new Uint8Array([1, 0x64, 0, 0x33, 0xff, 0xe1, 0, 4, 0x67, 0x64, 0, 0x33, 1, 0, 4, 0x68, 0xeb, 0xec, 0xb2]);

function chunkOver(type: 'key' | 'delta', timestamp: number, duration: number, data: Uint8Array): Mp4EncodedChunk {
  return { type, timestamp, duration, byteLength: data.length, copyTo: (destination) => destination.set(data) };
}

function prepare(clip: Clip) {
  const keyEvery = 2 * clip.fps;
  // Sizes vary a little, as an encoder's do.
  const sizes = Array.from({ length: clip.frames }, (_, k) => (k % keyEvery === 0 ? clip.keyBytes : clip.deltaBytes) + ((k * 7919) % 4096));
  const total = sizes.reduce((sum, size) => sum + size, 0);
  const source = new Uint8Array(total);
  for (let i = 0; i < total; i += 4096) source[i] = i & 0xff;
  let at = 0;
  const video = sizes.map((size, k) => {
    const data = source.subarray(at, at + size);
    at += size;
    return chunkOver(k % keyEvery === 0 ? 'key' : 'delta', Math.floor(k * 1e6 / clip.fps + 0.5), Math.floor(1e6 / clip.fps + 0.5), data);
  });
  const audioFrames = Math.floor((clip.frames / clip.fps - 0.1) * 48000 / 1024);
  const aac = new Uint8Array(aacFrameBytes).fill(0x21);
  const audio = Array.from({ length: audioFrames }, (_, i) => chunkOver('key', Math.floor(i * 1024e6 / 48000 + 0.5), 21333, aac));
  return { video, audio, source, bytes: total + audioFrames * aacFrameBytes };
}

function mux(clip: Clip, input: ReturnType<typeof prepare>): { totalMs: number; finalizeMs: number; fileBytes: number } {
  const start = performance.now();
  const target = new MemoryTarget();
  const writer = new Mp4Writer({
    target,
    video: { codec: 'avc', width: clip.width, height: clip.height, frameRate: clip.fps },
    audio: { codec: 'aac', sampleRate: 48000, numberOfChannels: 1 },
    fastStart: 'in-memory',
  });
  input.video.forEach((chunk, k) => writer.addVideoChunk(chunk, k === 0 ? { decoderConfig: { codec: 'avc1.640033', description: avcRecord } } : undefined));
  for (const chunk of input.audio) writer.addAudioChunk(chunk);
  const beforeFinalize = performance.now();
  writer.finalize();
  const end = performance.now();
  return { totalMs: end - start, finalizeMs: end - beforeFinalize, fileBytes: target.buffer!.byteLength };
}

/** One copy of the bytes into fresh memory (as the file buffer is), or into memory already touched. */
function copy(source: Uint8Array, warm?: Uint8Array): number {
  const start = performance.now();
  const destination = warm ?? new Uint8Array(source.length);
  destination.set(source);
  const ms = performance.now() - start;
  if (destination[0] !== source[0]) throw new Error('copy failed');
  return ms;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const mb = (bytes: number) => bytes / 1e6;

const rows: string[][] = [['clip', 'file MB', 'mux ms', 'finalize ms', 'mux MB/s', 'copy MB/s', 'warm copy MB/s', 'mux/copy', 'mux/warm']];
for (const clip of clips) {
  const input = prepare(clip);
  mux(clip, input); // warm-up
  const warm = new Uint8Array(input.source.length).fill(1);
  const runs: ReturnType<typeof mux>[] = [];
  const copies: number[] = [];
  const warmCopies: number[] = [];
  // Interleaved, so that garbage left by earlier runs weighs on each measurement alike.
  // With --expose-gc, each measurement starts from a collected heap, so none
  // pays for the garbage of the one before.
  const collect = () => (globalThis as { gc?: () => void }).gc?.();
  for (let run = 0; run < clip.runs; run++) {
    collect();
    copies.push(copy(input.source));
    collect();
    warmCopies.push(copy(input.source, warm));
    collect();
    runs.push(mux(clip, input));
  }
  const totalMs = median(runs.map((r) => r.totalMs));
  const finalizeMs = median(runs.map((r) => r.finalizeMs));
  const copyMs = median(copies);
  const warmMs = median(warmCopies);
  const fileBytes = runs[0]!.fileBytes;
  const rate = (bytes: number, ms: number) => (mb(bytes) / (ms / 1000)).toFixed(0);
  rows.push([
    clip.name,
    mb(fileBytes).toFixed(1),
    totalMs.toFixed(1),
    finalizeMs.toFixed(1),
    rate(fileBytes, totalMs),
    rate(input.source.length, copyMs),
    rate(input.source.length, warmMs),
    (totalMs / copyMs).toFixed(2),
    (totalMs / warmMs).toFixed(2),
  ]);
}

const widths = rows[0]!.map((_, i) => Math.max(...rows.map((row) => row[i]!.length)));
console.log('MP4 writer, video + AAC track (median of runs). The writer copies every byte twice: when a chunk');
console.log('arrives and into the file. copy = one copy of the same bytes into fresh memory (the least any writer');
console.log('must do); warm copy = into memory already touched (memory bandwidth).');
for (const row of rows) console.log(row.map((cell, i) => (i === 0 ? cell.padEnd(widths[i]!) : cell.padStart(widths[i]!))).join('  '));
