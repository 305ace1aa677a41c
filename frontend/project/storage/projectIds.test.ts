import { describe, expect, it } from 'vitest';
import { makeProjectId, migratedProjectId } from './projectIds';

describe('project ids', () => {
  const t = Date.UTC(2026, 11, 13, 23, 0, 0); // base 36: mj4u0n2o

  it.each([
    [0, 0, 'p00'],
    [35, 0.5, 'pz5000'],
    [t, 0, `p${t.toString(36)}0`],
    [t, 0.00071, `p${t.toString(36)}7`],
    [t, 0.99999999, `p${t.toString(36)}9999`],
  ])('time %d and random %d give %s', (now, random, id) => {
    expect(makeProjectId(now, random)).toBe(id);
  });

  it('writes the time in lower-case base 36 and the random part in decimal without leading zeros', () => {
    for (let i = 0; i < 200; i += 1) {
      expect(makeProjectId(t)).toMatch(/^p[0-9a-z]{8}(0|[1-9]\d{0,3})$/);
    }
  });

  it('gives the migrated project the time only', () => {
    expect(migratedProjectId(t)).toBe(`p${t.toString(36)}`);
  });
});
