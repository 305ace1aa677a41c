// Turns raw H.264 (Annex B) and AAC (ADTS) streams, as ffmpeg writes them,
// into the chunks a platform encoder would hand over: length-prefixed NAL
// units with an AVC decoder configuration record, and raw AAC frames with an
// AudioSpecificConfig.

export interface ElementaryChunk {
  type: 'key' | 'delta';
  data: Uint8Array;
}

function nalUnits(stream: Uint8Array): Uint8Array[] {
  const starts: number[] = [];
  for (let i = 0; i + 2 < stream.length; i++) {
    if (stream[i] === 0 && stream[i + 1] === 0 && stream[i + 2] === 1) {
      starts.push(i + 3);
      i += 2;
    }
  }
  return starts.map((start, n) => {
    let end = n + 1 < starts.length ? starts[n + 1]! - 3 : stream.length;
    while (end > start && stream[end - 1] === 0) end--; // zero byte of a four-byte start code
    return stream.subarray(start, end);
  });
}

/** Access units (split at access unit delimiters) as length-prefixed chunks, plus the avcC record. */
export function annexBToChunks(stream: Uint8Array): { chunks: ElementaryChunk[]; avcC: Uint8Array } {
  let sps: Uint8Array | undefined;
  let pps: Uint8Array | undefined;
  const units: Uint8Array[][] = [];
  for (const nal of nalUnits(stream)) {
    const type = nal[0]! & 0x1f;
    if (type === 9) units.push([]);
    else if (type === 7) sps ??= nal;
    else if (type === 8) pps ??= nal;
    else units.at(-1)?.push(nal);
  }
  if (!sps || !pps) throw new Error('stream has no SPS/PPS');
  const chunks = units.filter((nals) => nals.length > 0).map((nals) => {
    const data = new Uint8Array(nals.reduce((sum, nal) => sum + 4 + nal.length, 0));
    const view = new DataView(data.buffer);
    let at = 0;
    for (const nal of nals) {
      view.setUint32(at, nal.length);
      data.set(nal, at + 4);
      at += 4 + nal.length;
    }
    return { type: nals.some((nal) => (nal[0]! & 0x1f) === 5) ? 'key' as const : 'delta' as const, data };
  });
  const profile = sps[1]!;
  // High profiles carry chroma format and bit depths after the parameter sets (4:2:0, 8 bits here).
  const highExtension = [100, 110, 122, 144].includes(profile) ? [0xfd, 0xf8, 0xf8, 0x00] : [];
  const avcC = Uint8Array.from([
    1, profile, sps[2]!, sps[3]!, 0xff, 0xe1, sps.length >> 8, sps.length & 0xff, ...sps,
    1, pps.length >> 8, pps.length & 0xff, ...pps, ...highExtension,
  ]);
  return { chunks, avcC };
}

/** Raw AAC frames of an ADTS stream, and the AudioSpecificConfig its headers describe. */
export function adtsToFrames(stream: Uint8Array): { frames: Uint8Array[]; config: Uint8Array; sampleRateIndex: number } {
  const frames: Uint8Array[] = [];
  let config: Uint8Array | undefined;
  let sampleRateIndex = -1;
  for (let at = 0; at + 7 <= stream.length;) {
    if (stream[at] !== 0xff || (stream[at + 1]! & 0xf0) !== 0xf0) throw new Error(`lost ADTS sync at ${at}`);
    const protectionAbsent = stream[at + 1]! & 1;
    const objectType = (stream[at + 2]! >> 6) + 1;
    sampleRateIndex = (stream[at + 2]! >> 2) & 0x0f;
    const channels = ((stream[at + 2]! & 1) << 2) | (stream[at + 3]! >> 6);
    const length = ((stream[at + 3]! & 3) << 11) | (stream[at + 4]! << 3) | (stream[at + 5]! >> 5);
    const header = protectionAbsent ? 7 : 9;
    frames.push(stream.slice(at + header, at + length));
    config ??= Uint8Array.from([(objectType << 3) | (sampleRateIndex >> 1), ((sampleRateIndex & 1) << 7) | (channels << 3)]);
    at += length;
  }
  if (!config) throw new Error('no ADTS frames');
  return { frames, config, sampleRateIndex };
}
