// The long run of the import fuzz: 10 000 mutated records (a fixed seed, or
// the one given) through import, start-up and one frame of every mode.
// Prints records tried, the slowest frame and every failure.
import { runRecord, type Route } from '../../frontend/project/testing/fuzzRun';

const seed = Number(process.argv[2] ?? 20261214);
const records = Number(process.argv[3] ?? 10_000);
console.log(`seed ${seed}, ${records} records`);

let slowest = { ms: 0, record: -1 };
let frames = 0;
let refused = 0;
const failures: string[] = [];
const routes = new Map<Route, number>();
const start = performance.now();
for (let i = 0; i < records; i += 1) {
  const result = await runRecord(seed, i);
  routes.set(result.route, (routes.get(result.route) ?? 0) + 1);
  frames += result.frames;
  refused += result.refusedSizes;
  if (result.slowestFrame > slowest.ms) slowest = { ms: result.slowestFrame, record: i };
  for (const failure of result.failures) failures.push(`record ${i} (${result.route}): ${failure}`);
}
const seconds = (performance.now() - start) / 1000;

console.log(`records tried   ${records} in ${seconds.toFixed(1)} s`);
for (const [route, n] of routes) console.log(`  ${route.padEnd(30)} ${n}`);
console.log(`frames drawn    ${frames} on a 64 × 64 canvas; ${refused} left out at sizes no platform canvas holds`);
console.log(`slowest frame   ${slowest.ms.toFixed(1)} ms (record ${slowest.record})`);
console.log(`failures        ${failures.length}`);
for (const failure of failures.slice(0, 50)) console.log(`  ${failure}`);
process.exitCode = failures.length > 0 ? 1 : 0;
