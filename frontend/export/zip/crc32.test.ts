import { describe, expect, it } from 'vitest';
import { crc32 } from './crc32';
import { noise } from '../testing/noise';

// Bit-at-a-time CRC-32 straight from the polynomial, as the reference.
function crcBitwise(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

const ascii = (s: string) => new TextEncoder().encode(s);


describe('crc32', () => {
  it.each([
    ['', 0x00000000],
    ['a', 0xe8b7be43],
    ['123456789', 0xcbf43926],
    ['The quick brown fox jumps over the lazy dog', 0x414fa339],
  ])('CRC-32 of %j is %i', (text, expected) => {
    expect(crc32(ascii(text))).toBe(expected);
  });

  it('matches the bitwise reference at every alignment and tail length', () => {
    const data = noise(200);
    for (let start = 0; start < 8; start++) {
      for (let length = 0; length <= 70; length++) {
        const view = data.subarray(start, start + length);
        expect(crc32(view), `start ${start} length ${length}`).toBe(crcBitwise(view));
      }
    }
    expect(crc32(data.subarray(3))).toBe(crcBitwise(data.subarray(3)));
  });

  it('works on views whose buffer is not a multiple of four bytes long', () => {
    const data = noise(37);
    expect(crc32(data)).toBe(crcBitwise(data));
    expect(crc32(new Uint8Array(data.buffer, 1, 35))).toBe(crcBitwise(data.subarray(1, 36)));
  });

  it('continues a running checksum across pieces', () => {
    const data = noise(1000, 7);
    const whole = crc32(data);
    for (const cut of [0, 1, 5, 16, 17, 999, 1000]) {
      expect(crc32(data.subarray(cut), crc32(data.subarray(0, cut)))).toBe(whole);
    }
  });
});
