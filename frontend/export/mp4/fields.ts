// Big-endian field builder for box contents. Every integer is range-checked:
// a value that does not fit its field is a fault to report, never to wrap.

const two32 = 2 ** 32;

function checkUint(value: number, bits: number): void {
  if (!Number.isInteger(value) || value < 0 || value >= 2 ** bits) {
    throw new RangeError(`Value ${value} does not fit an unsigned ${bits}-bit field.`);
  }
}

export class Fields {
  private bytes: Uint8Array;
  private view: DataView;
  private length = 0;

  constructor(capacity = 64) {
    this.bytes = new Uint8Array(capacity);
    this.view = new DataView(this.bytes.buffer);
  }

  private room(count: number): number {
    const at = this.length;
    const needed = at + count;
    if (needed > this.bytes.length) {
      let capacity = this.bytes.length * 2;
      while (capacity < needed) capacity *= 2;
      const grown = new Uint8Array(capacity);
      grown.set(this.bytes.subarray(0, at));
      this.bytes = grown;
      this.view = new DataView(grown.buffer);
    }
    this.length = needed;
    return at;
  }

  u8(value: number): this {
    checkUint(value, 8);
    const at = this.room(1); // may replace the buffer and view
    this.view.setUint8(at, value);
    return this;
  }

  u16(value: number): this {
    checkUint(value, 16);
    const at = this.room(2);
    this.view.setUint16(at, value);
    return this;
  }

  u24(value: number): this {
    checkUint(value, 24);
    const at = this.room(3);
    this.view.setUint8(at, value >>> 16);
    this.view.setUint16(at + 1, value & 0xffff);
    return this;
  }

  u32(value: number): this {
    checkUint(value, 32);
    const at = this.room(4);
    this.view.setUint32(at, value);
    return this;
  }

  /** 64-bit field from a number (exact up to 2^53, far beyond any file held in memory). */
  u64(value: number): this {
    if (!Number.isSafeInteger(value) || value < 0) throw new RangeError(`Value ${value} does not fit an unsigned 64-bit field.`);
    const at = this.room(8);
    this.view.setUint32(at, Math.floor(value / two32));
    this.view.setUint32(at + 4, value % two32);
    return this;
  }

  /** A 32-bit field, or a 64-bit one when `wide`. */
  uint(value: number, wide: boolean): this {
    return wide ? this.u64(value) : this.u32(value);
  }

  /** Full-box version and flags. */
  fullBox(version: number, flags: number): this {
    return this.u8(version).u24(flags);
  }

  /** ASCII characters, one byte each (box types, brands, handler names). */
  ascii(text: string): this {
    const at = this.room(text.length);
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (code > 0x7f) throw new RangeError(`Non-ASCII character in "${text}".`);
      this.bytes[at + i] = code;
    }
    return this;
  }

  zeros(count: number): this {
    this.room(count); // fresh capacity is already zero-filled
    return this;
  }

  raw(data: Uint8Array): this {
    const at = this.room(data.length);
    this.bytes.set(data, at);
    return this;
  }

  finish(): Uint8Array {
    return this.bytes.slice(0, this.length);
  }
}
