import type { Mp4EncodedChunk } from '../writer';

/** An encoded chunk like the platform's, over the given bytes. */
export function makeChunk(type: string, timestamp: number, duration: number | null, data: Uint8Array): Mp4EncodedChunk {
  return {
    type,
    timestamp,
    duration,
    byteLength: data.length,
    copyTo(destination: Uint8Array) { destination.set(data); },
  };
}

/** Sample bytes that tell samples apart: the track number, then the sample index. */
export function sampleBytes(track: number, index: number, size = 12): Uint8Array {
  const data = new Uint8Array(size);
  const view = new DataView(data.buffer);
  view.setUint8(0, track);
  view.setUint32(1, index);
  return data;
}
