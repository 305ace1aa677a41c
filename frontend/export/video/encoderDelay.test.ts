import { describe, expect, it } from 'vitest';
import { delayProbe, findDelay, probeLength } from './encoderDelay';

/** The probe as a codec would give it back: `delay` samples later, scaled, with a little noise. */
function roundTrip(delay: number, gain = 0.9, noise = 0.01): Float32Array {
  const probe = delayProbe();
  const out = new Float32Array(probeLength + delay + 4096);
  let state = 7;
  for (let n = 0; n < out.length; n++) {
    state = (Math.imul(state, 22695477) + 1) >>> 0;
    const source = n - delay >= 0 && n - delay < probe.length ? probe[n - delay]! : 0;
    out[n] = source * gain + ((state / 2 ** 32) - 0.5) * noise;
  }
  return out;
}

describe('findDelay', () => {
  it.each([0, 1, 1024, 1606, 2112, 5000])('finds a delay of %i samples exactly', (delay) => {
    expect(findDelay(delayProbe(), roundTrip(delay))).toBe(delay);
  });

  it('gives no answer for output unrelated to the probe, silent output or output too short to hold it', () => {
    const unrelated = roundTrip(0, 0, 0.5);
    expect(findDelay(delayProbe(), unrelated)).toBeNull();
    expect(findDelay(delayProbe(), new Float32Array(probeLength + 8192))).toBeNull();
    expect(findDelay(delayProbe(), new Float32Array(100))).toBeNull();
  });

  it('looks no further than its limit', () => {
    expect(findDelay(delayProbe(), roundTrip(3000), 2000)).toBeNull();
  });
});
