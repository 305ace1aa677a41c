import { describe, expect, it } from 'vitest';
import { buildAudioSpecificConfig } from './audioConfig';
import { esds } from './sampleEntries';
import { hex } from './testing/readBoxes';

describe('AudioSpecificConfig', () => {
  it.each([
    [48000, 1, '1188'],
    [44100, 2, '1210'],
    [96000, 2, '1010'],
    [48000, 8, '11b8'], // channel configuration 7 is eight channels
    [22000, 1, '17802af808'], // off the list: index 15 and the rate in 24 bits
  ])('%i Hz, %i channels → %s', (rate, channels, expected) => {
    expect(hex(buildAudioSpecificConfig(rate, channels))).toBe(expected);
  });
});

describe('esds', () => {
  it('writes descriptor lengths of 128 and more in seven-bit groups', () => {
    const content = esds(new Uint8Array(100)).content!;
    expect(content.length).toBe(41 + 100);
    expect(hex(content.subarray(4, 9))).toBe('0380808104'); // 132
    expect(hex(content.subarray(12, 17))).toBe('0480808076'); // 118
    expect(hex(content.subarray(30, 35))).toBe('0580808064'); // 100
  });
});
