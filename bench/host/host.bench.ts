// Prints start-up and bridge figures of the real desktop host.

import { join } from 'node:path';
import { fakeNdiFolder, launchApp, repoRoot } from '../../e2e-desktop/desktopApp';

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fixed = (value: number, digits = 1) => value.toFixed(digits).padStart(9);

const binary = join(repoRoot, 'build', 'barsmith');
const rows: [string, string][] = [];

// Start-up: from the session request (the driver launches the program) to the
// document's load event, over five launches.
const startups: number[] = [];
const origins: number[] = [];
for (let i = 0; i < 5; i++) {
  const requested = Date.now();
  const app = await launchApp({ binary });
  await app.driver.wait(async () => (await app.driver.executeScript('return document.readyState')) === 'complete', 15_000);
  const [origin, loaded] = await app.driver.executeScript<number[]>(
    'const t = performance.getEntriesByType("navigation")[0]; return [performance.timeOrigin, performance.timeOrigin + t.loadEventEnd];');
  startups.push(loaded - requested);
  origins.push(origin - requested);
  await app.quit();
}
rows.push(['start → document loaded (median of 5), ms', fixed(median(startups))]);
rows.push(['  of which start → navigation start, ms', fixed(median(origins))]);

// ndi_frame: a 1920 × 1080 × 4 body to a started sender of the fake runtime.
const app = await launchApp({ binary, env: { NDILIB_REDIST_FOLDER: fakeNdiFolder } });
const result = await app.run<{ status: unknown; sequential: number[]; pipelined: number }>(`
  const host = window.__barsmithHost;
  const status = await host.invoke('ndi_status', {});
  await host.invoke('ndi_start', { id: 'out-1', name: 'BARSMITH - BENCH', width: 1920, height: 1080, fpsN: 30, fpsD: 1 });
  const frame = new Uint8Array(1920 * 1080 * 4).map((_, i) => i & 255);
  const send = () => host.invoke('ndi_frame', frame, { headers: { id: 'out-1' } });
  for (let i = 0; i < 3; i++) await send(); // warm-up
  const sequential = [];
  for (let i = 0; i < 30; i++) {
    const t = performance.now();
    await send();
    sequential.push(performance.now() - t);
  }
  // As the streaming client sends: without waiting for each reply.
  const t = performance.now();
  await Promise.all(Array.from({ length: 30 }, send));
  const pipelined = performance.now() - t;
  return { status, sequential, pipelined };
`);
await app.quit();
if (result.status !== 'ok') throw new Error(`fake NDI runtime not loaded (ndi_status: ${String(result.status)})`);

const frameMB = (1920 * 1080 * 4) / 1e6;
const perCall = median(result.sequential);
rows.push(['ndi_frame 1920×1080×4, one at a time: ms/call (median of 30)', fixed(perCall, 2)]);
rows.push(['  calls/s', fixed(1000 / perCall)]);
rows.push(['  MB/s', fixed((frameMB * 1000) / perCall)]);
rows.push(['  slowest call, ms', fixed(Math.max(...result.sequential), 2)]);
rows.push(['ndi_frame, 30 sent without waiting: calls/s', fixed((30 * 1000) / result.pipelined)]);
rows.push(['  MB/s', fixed((30 * frameMB * 1000) / result.pipelined)]);

const width = Math.max(...rows.map(([label]) => label.length));
console.log(`${'host (build/barsmith under Xvfb)'.padEnd(width)}     value`);
for (const [label, value] of rows) console.log(`${label.padEnd(width)} ${value}`);
