// Mutated project, output and card files, and damaged store records, brought
// in every way the program takes them, then drawn once in every mode.
import { describe, expect, it } from 'vitest';
import { RecordingContext } from '../render/testing/recordingContext';
import { drawOutputMap } from './outputMap';
import { makeOutput, stateDefaults } from './record';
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

// Found by the fuzz: past about 1e17 px the hatch's line counter stops
// advancing in floating point, and the loop never ended.
it.each([1e18, 1e308])('an output %s px high hatches in a bounded number of calls', (height) => {
  const output = { ...makeOutput(1, 'TALL'), height };
  const rc = new RecordingContext({ width: 64, height: 64 });
  drawOutputMap(rc.asCanvas2D(), { ...stateDefaults(), project: { outputs: [output] } }, output, 0);
  expect(rc.calls.length).toBeLessThan(100);
});
