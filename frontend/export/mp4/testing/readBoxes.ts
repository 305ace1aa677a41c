// A minimal box reader for tests: walks the boxes this writer produces so
// tests can check them field by field.

export interface ReadBox {
  type: string;
  start: number;
  size: number;
  /** The box's bytes after its header (for a container: fields, then children). */
  payload: Uint8Array;
  /** The whole box, header included. */
  bytes: Uint8Array;
  children: ReadBox[];
}

// Containers, with the bytes of their own fields before the first child.
const containers: Record<string, number> = {
  moov: 0, trak: 0, edts: 0, mdia: 0, minf: 0, dinf: 0, stbl: 0, dref: 8, stsd: 8, avc1: 78, mp4a: 28,
};

export function readBoxes(bytes: Uint8Array, start = 0, end = bytes.length): ReadBox[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const boxes: ReadBox[] = [];
  let at = start;
  while (at < end) {
    let size = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    let header = 8;
    if (size === 1) {
      size = view.getUint32(at + 8) * 2 ** 32 + view.getUint32(at + 12);
      header = 16;
    }
    if (size < header || at + size > end) throw new Error(`bad box ${type} at ${at} (size ${size})`);
    const payload = bytes.subarray(at + header, at + size);
    const fieldsLength = containers[type];
    const children = fieldsLength === undefined ? [] : readBoxes(bytes, at + header + fieldsLength, at + size);
    boxes.push({ type, start: at, size, payload, bytes: bytes.subarray(at, at + size), children });
    at += size;
  }
  return boxes;
}

/** Finds a box by a path like "moov/trak[1]/mdia/mdhd" (index counts boxes of that type). */
export function findBox(boxes: ReadBox[], path: string): ReadBox | undefined {
  let level = boxes;
  let found: ReadBox | undefined;
  for (const step of path.split('/')) {
    const match = /^(.{4})(?:\[(\d+)\])?$/.exec(step);
    if (!match) throw new Error(`bad step ${step}`);
    found = level.filter((b) => b.type === match[1])[Number(match[2] ?? 0)];
    if (!found) return undefined;
    level = found.children;
  }
  return found;
}

export function getBox(boxes: ReadBox[], path: string): ReadBox {
  const found = findBox(boxes, path);
  if (!found) throw new Error(`no box ${path}`);
  return found;
}

/** Big-endian 32-bit words of a full box after version and flags. */
export function words(b: ReadBox): number[] {
  const view = new DataView(b.payload.buffer, b.payload.byteOffset + 4, b.payload.byteLength - 4);
  const out: number[] = [];
  for (let i = 0; i + 4 <= view.byteLength; i += 4) out.push(view.getUint32(i));
  return out;
}

export function hex(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function fromHex(text: string): Uint8Array {
  const clean = text.replace(/\s+/g, '');
  return Uint8Array.from(clean.match(/../g) ?? [], (pair) => parseInt(pair, 16));
}

/** The bytes of every sample of a track, found through its stsc, stco/co64 and stsz tables. */
export function readSamples(file: Uint8Array, trak: ReadBox): Uint8Array[] {
  const stbl = getBox(trak.children, 'mdia/minf/stbl');
  const [, sampleCount, ...sizes] = words(getBox(stbl.children, 'stsz'));
  const [runCount, ...runWords] = words(getBox(stbl.children, 'stsc'));
  const stco = findBox(stbl.children, 'stco');
  const offsets = stco
    ? words(stco).slice(1)
    : pairs(words(getBox(stbl.children, 'co64')).slice(1));
  const samples: Uint8Array[] = [];
  for (let chunk = 0; chunk < offsets.length; chunk++) {
    let perChunk = 0;
    for (let run = 0; run < runCount!; run++) if (runWords[run * 3]! <= chunk + 1) perChunk = runWords[run * 3 + 1]!;
    let at = offsets[chunk]!;
    for (let i = 0; i < perChunk; i++) {
      const size = sizes[samples.length]!;
      samples.push(file.subarray(at, at + size));
      at += size;
    }
  }
  if (samples.length !== sampleCount) throw new Error(`chunks hold ${samples.length} samples, stsz lists ${sampleCount}`);
  return samples;
}

function pairs(list: number[]): number[] {
  const out: number[] = [];
  for (let i = 0; i + 1 < list.length; i += 2) out.push(list[i]! * 2 ** 32 + list[i + 1]!);
  return out;
}
