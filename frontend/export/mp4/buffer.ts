import { headerSize, measureBox, type Box } from './box';

/** Where a finished file lands: `buffer` stays null until `finalize` has run. */
export class MemoryTarget {
  buffer: ArrayBuffer | null = null;
}

const initialCapacity = 65_536;
const two32 = 2 ** 32;

/** A growable byte buffer with a write position; boxes are written into it. */
export class MemoryWriter {
  pos = 0;
  private bytes = new Uint8Array(initialCapacity);
  private view = new DataView(this.bytes.buffer);
  private highest = 0;

  get capacity(): number {
    return this.bytes.length;
  }

  seek(position: number): void {
    this.pos = position;
  }

  /**
   * Grows the buffer to hold at least `total` bytes in one step. The writer
   * reserves the exact file length before writing the data, so a large file
   * is neither copied by doubling nor copied again when it is finished.
   */
  reserve(total: number): void {
    if (total > this.bytes.length) this.resize(total);
  }

  private resize(capacity: number): void {
    const grown = new Uint8Array(capacity);
    grown.set(this.bytes.subarray(0, this.highest));
    this.bytes = grown;
    this.view = new DataView(grown.buffer);
  }

  private ensure(end: number): void {
    if (end <= this.bytes.length) return;
    let capacity = this.bytes.length;
    while (capacity < end) capacity *= 2;
    this.resize(capacity);
  }

  private advance(count: number): number {
    const at = this.pos;
    this.ensure(at + count);
    this.pos = at + count;
    if (this.pos > this.highest) this.highest = this.pos;
    return at;
  }

  write(data: Uint8Array): void {
    const at = this.advance(data.length); // may replace this.bytes
    this.bytes.set(data, at);
  }

  writeU32(value: number): void {
    if (!Number.isInteger(value) || value < 0 || value >= two32) throw new RangeError(`Box size ${value} does not fit 32 bits.`);
    const at = this.advance(4);
    this.view.setUint32(at, value);
  }

  writeU64(value: number): void {
    const at = this.advance(8);
    this.view.setUint32(at, Math.floor(value / two32));
    this.view.setUint32(at + 4, value % two32);
  }

  writeType(type: string): void {
    if (type.length !== 4) throw new RangeError(`Box type "${type}" is not four characters.`);
    const at = this.advance(4);
    for (let i = 0; i < 4; i++) this.bytes[at + i] = type.charCodeAt(i);
  }

  private writeHeader(b: Box, size: number): void {
    if (b.largeSize) {
      this.writeU32(1);
      this.writeType(b.type);
      this.writeU64(size);
    } else {
      this.writeU32(size);
      this.writeType(b.type);
    }
  }

  writeBox(b: Box): void {
    const start = this.pos;
    if (!b.children) {
      this.writeHeader(b, b.size ?? headerSize(b) + (b.content?.length ?? 0));
      if (b.content) this.write(b.content);
      return;
    }
    this.writeHeader(b, 0);
    if (b.content) this.write(b.content);
    for (const child of b.children) if (child) this.writeBox(child);
    const end = this.pos;
    this.seek(start);
    this.writeHeader(b, b.size ?? end - start);
    this.seek(end);
  }

  measureBox(b: Box): number {
    return measureBox(b);
  }

  /** Hands the written bytes to the target; the file is exactly as long as what was written. */
  finish(target: MemoryTarget): void {
    const length = Math.max(this.highest, this.pos);
    target.buffer = length === this.bytes.length ? this.bytes.buffer as ArrayBuffer : this.bytes.slice(0, length).buffer;
  }
}
