import { box, type Box } from './box';
import { Fields } from './fields';
import type { Mp4Track } from './track';

const two32 = 2 ** 32;

export function stts(track: Mp4Track): Box {
  const table = track.timeToSampleTable;
  const fields = new Fields(16 + 8 * table.length).fullBox(0, 0).u32(table.length);
  for (const entry of table) fields.u32(entry.sampleCount).u32(entry.sampleDelta);
  return box('stts', fields.finish());
}

/** Sync samples; absent when every sample is a key sample. */
export function stss(track: Mp4Track): Box | null {
  if (!track.hasDeltaSamples) return null;
  const keys: number[] = [];
  track.samples.forEach((sample, i) => { if (sample.type === 'key') keys.push(i + 1); });
  const fields = new Fields(16 + 4 * keys.length).fullBox(0, 0).u32(keys.length);
  for (const number of keys) fields.u32(number);
  return box('stss', fields.finish());
}

export function stsc(track: Mp4Track): Box {
  const runs = track.compactlyCodedChunkTable;
  const fields = new Fields(16 + 12 * runs.length).fullBox(0, 0).u32(runs.length);
  for (const run of runs) fields.u32(run.firstChunk).u32(run.samplesPerChunk).u32(1);
  return box('stsc', fields.finish());
}

export function stsz(track: Mp4Track): Box {
  const fields = new Fields(20 + 4 * track.samples.length).fullBox(0, 0).u32(0).u32(track.samples.length);
  for (const sample of track.samples) fields.u32(sample.size);
  return box('stsz', fields.finish());
}

/** True when the track's offsets need 64 bits: its last chunk starts at 2^32 or beyond. */
export function needsWideOffsets(track: Mp4Track): boolean {
  const chunks = track.finalizedChunks;
  return chunks.length > 0 && chunks[chunks.length - 1]!.offset >= two32;
}

/** `stco`, or `co64` when the offsets need 64 bits. */
export function chunkOffsets(track: Mp4Track): Box {
  const chunks = track.finalizedChunks;
  const wide = needsWideOffsets(track);
  const fields = new Fields(16 + (wide ? 8 : 4) * chunks.length).fullBox(0, 0).u32(chunks.length);
  for (const chunk of chunks) fields.uint(chunk.offset, wide);
  return box(wide ? 'co64' : 'stco', fields.finish());
}
