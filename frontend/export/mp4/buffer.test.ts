import { describe, expect, it } from 'vitest';
import { MemoryTarget, MemoryWriter } from './buffer';
import { box, measureBox, type Box } from './box';
import { Fields } from './fields';
import { hex } from './testing/readBoxes';

function written(build: (writer: MemoryWriter) => void): Uint8Array {
  const writer = new MemoryWriter();
  build(writer);
  const target = new MemoryTarget();
  writer.finish(target);
  return new Uint8Array(target.buffer!);
}

describe('MemoryWriter', () => {
  it.each<[string, Box, string]>([
    ['leaf', box('free', new Uint8Array([1, 2, 3])), '0000000b 66726565 010203'],
    ['empty leaf', box('skip'), '00000008 736b6970'],
    ['container with fields and children, absent ones skipped', box('dref', new Uint8Array([9]), [box('url '), null, box('urn ', new Uint8Array([7]))]),
      '0000001a 64726566 09 00000008 75726c20 00000009 75726e20 07'],
    ['fixed size header only', { type: 'mdat', size: 1000 }, '000003e8 6d646174'],
    ['large size', { type: 'mdat', size: 2 ** 32 + 5, largeSize: true }, '00000001 6d646174 0000000100000005'],
  ])('writes a %s box', (_, b, expected) => {
    const bytes = written((writer) => writer.writeBox(b));
    expect(hex(bytes)).toBe(expected.replace(/\s/g, ''));
    if (b.size === undefined) expect(measureBox(b)).toBe(bytes.length);
  });

  it('keeps earlier bytes when it grows past its first 64 KiB', () => {
    const first = new Uint8Array(65_000).map((_, i) => i % 251);
    const second = new Uint8Array(70_000).map((_, i) => i % 241);
    const bytes = written((writer) => { writer.write(first); writer.write(second); });
    expect(bytes.length).toBe(135_000);
    expect(bytes.subarray(0, 65_000)).toEqual(first);
    expect(bytes.subarray(65_000)).toEqual(second);
  });

  it('ends the file at the highest position written, even after seeking back', () => {
    const bytes = written((writer) => {
      writer.write(new Uint8Array(100));
      writer.seek(10);
      writer.write(new Uint8Array([5]));
    });
    expect(bytes.length).toBe(100);
    expect(bytes[10]).toBe(5);
  });

  it('refuses a box too large for a 32-bit size', () => {
    expect(() => written((writer) => writer.writeBox({ type: 'mdat', size: 2 ** 32 }))).toThrow(RangeError);
  });
});

describe('Fields', () => {
  it('keeps every field when it grows from a tiny capacity', () => {
    const fields = new Fields(1).u8(1).u16(0x0203).u24(0x040506).u32(0x0708090a).u64(2 ** 32 + 11).ascii('mp4a').zeros(2).raw(new Uint8Array([0xee, 0xff]));
    expect(hex(fields.finish())).toBe('01 0203 040506 0708090a 000000010000000b 6d703461 0000 eeff'.replace(/\s/g, ''));
  });

  it.each<[string, (fields: Fields) => void]>([
    ['u8 256', (f) => f.u8(256)],
    ['u16 -1', (f) => f.u16(-1)],
    ['u32 2^32', (f) => f.u32(2 ** 32)],
    ['u32 1.5', (f) => f.u32(1.5)],
    ['u64 NaN', (f) => f.u64(Number.NaN)],
  ])('refuses a value that does not fit: %s', (_, write) => {
    expect(() => write(new Fields())).toThrow(RangeError);
  });
});
