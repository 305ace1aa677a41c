import { describe, expect, it } from 'vitest';
import { MemoryWriter } from './buffer';
import { measureBox } from './box';
import { layoutChunks } from './layout';
import { buildMoov } from './moov';
import { Mp4Track, type Mp4Chunk } from './track';
import { findBox, readBoxes, words } from './testing/readBoxes';

const two32 = 2 ** 32;
const moovStart = 28;

/**
 * Tracks whose samples carry sizes but no bytes, one sample per chunk (half a
 * second apart), closed in the writer's order: video chunks but the last,
 * audio chunks but the last, then the last of each.
 */
function plan(videoSizes: number[], audioSizes: number[]) {
  const videoTrack = Mp4Track.video(1920, 1080, 25);
  videoTrack.mergeDecoderConfig({ description: new Uint8Array(40) });
  const audioTrack = Mp4Track.audio(48000, 1);
  const chunks: Mp4Chunk[] = [];
  const add = (track: Mp4Track, sizes: number[]) => sizes.forEach((size, i) => {
    const closed = track.addSample({ presentationTimestamp: i / 2, decodeTimestamp: i / 2, duration: 0.5, data: null, size, type: 'key' });
    if (closed) chunks.push(closed);
  });
  add(videoTrack, videoSizes);
  add(audioTrack, audioSizes);
  for (const track of [videoTrack, audioTrack]) chunks.push(track.closeCurrentChunk()!);
  const tracks = [videoTrack, audioTrack];
  return { tracks, chunks, build: () => buildMoov(tracks, 3_900_000_000) };
}

/** Size of the movie box before any offset is known (all 32-bit). */
function firstPassDataStart(videoCount: number, audioCount: number): number {
  const { build } = plan(Array(videoCount).fill(1), Array(audioCount).fill(1));
  return moovStart + measureBox(build()) + 8;
}

describe('layout near and beyond 4 GiB', () => {
  const d = firstPassDataStart(2, 2);
  it.each([
    // name, video sizes, audio sizes; chunk order: V1 A1 V2 A2
    ['small file', [1000, 2000], [300, 400], false, ['stco', 'stco']],
    ['mdat just below 2^32', [two32 - d - 8 - 1 - 300, 100], [100, 100], false, ['stco', 'stco']],
    ['mdat of exactly 2^32 bytes behind an 8-byte header', [100, two32 - 8 - 300], [100, 100], true, ['stco', 'co64']],
    ['mdat past 2^32, every chunk starting below it', [two32 - d - 2000, 100], [100, 5000], true, ['stco', 'stco']],
    ['only the audio last chunk past 2^32', [100, two32 - d - 100], [100, 2000], true, ['stco', 'co64']],
    // In the first pass the last video chunk starts 4 bytes short of 2^32; the
    // 16-byte mdat header pushes it over, which then needs co64 boxes.
    ['video last chunk crossing only after the first pass', [two32 - 4 - d - 100, 100], [100, 5000], true, ['co64', 'co64']],
  ])('%s', (_, videoSizes, audioSizes, largeSize, offsetBoxes) => {
    const { tracks, chunks, build } = plan(videoSizes, audioSizes);
    const layout = layoutChunks(moovStart, chunks, build);

    const writer = new MemoryWriter();
    writer.writeBox(layout.moov);
    const moovSize = writer.pos;
    const moov = readBoxes(sliceOf(writer, moovSize));
    expect(moovSize).toBe(measureBox(layout.moov));

    expect(layout.mdat.largeSize).toBe(largeSize);
    expect(layout.dataStart).toBe(moovStart + moovSize + (largeSize ? 16 : 8));
    expect(layout.mdat.size).toBe(layout.fileSize - moovStart - moovSize);
    // Chunks follow each other without gaps, in closing order, from the start of the data.
    let position = layout.dataStart;
    for (const chunk of chunks) {
      expect(chunk.offset).toBe(position);
      position += chunk.samples.reduce((sum, sample) => sum + sample.size, 0);
    }
    expect(position).toBe(layout.fileSize);
    // Each track lists exactly its own chunks' offsets, 64-bit only when its last chunk needs it.
    tracks.forEach((track, i) => {
      const stbl = `moov/trak[${i}]/mdia/minf/stbl/`;
      const box = findBox(moov, stbl + offsetBoxes[i])!;
      expect(box).toBeDefined();
      const listed = words(box).slice(1);
      const offsets = offsetBoxes[i] === 'co64' ? listed.flatMap((w, j) => (j % 2 ? [] : [w * two32 + listed[j + 1]!])) : listed;
      expect(offsets).toEqual(track.finalizedChunks.map((chunk) => chunk.offset));
    });
  });
});

function sliceOf(writer: MemoryWriter, length: number): Uint8Array {
  const target = { buffer: null as ArrayBuffer | null };
  writer.finish(target);
  return new Uint8Array(target.buffer!, 0, length);
}
