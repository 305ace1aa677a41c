// Mutated project, output and card files, and damaged store records, brought
// in every way the program takes them, then drawn once in every mode.
import { describe, expect, it } from 'vitest';
import { fuzzRecord } from './testing/fuzzRecords';
import { runRecord } from './testing/fuzzRun';

const seed = 20261214;
const records = 300;

describe('fuzzed files and store records', () => {
  it('generates the same records from the same seed', () => {
    expect(fuzzRecord(seed, 7)).toEqual(fuzzRecord(seed, 7));
    expect(fuzzRecord(seed, 7)).not.toEqual(fuzzRecord(seed, 8));
  });

  it(`takes ${records} mutated records without a crash, a foreign write or an endless frame`, async () => {
    const failures: string[] = [];
    const routes = new Map<string, number>();
    for (let i = 0; i < records; i += 1) {
      const result = await runRecord(seed, i);
      routes.set(result.route, (routes.get(result.route) ?? 0) + 1);
      for (const failure of result.failures) failures.push(`record ${i} (${result.route}): ${failure}`);
    }
    expect(failures).toEqual([]);
    // Every way in was taken.
    expect(routes.size).toBe(3);
  }, 120_000);
});
