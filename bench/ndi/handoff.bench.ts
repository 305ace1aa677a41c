// The passes a frame makes over the page's main thread on its way to the
// host through the shared frame region, in the real host: the copy into the
// page's staging buffer, and the web extension's copy into its slot (inside
// `sendFrame`), each timed alone for 1920 × 1080 and 3840 × 2160 frames,
// with the time from `sendFrame` to the host's answer (a fake runtime that
// takes no time to send). Moving either copy off the page is what would
// help; a view onto the region itself cannot be had (the web process's
// script engine refuses array buffers outside its own heap).
//
// BARSMITH_BINARY  the host to run (default build/barsmith)

import { loadavg } from 'node:os';
import { join } from 'node:path';
import { fakeNdiFolder, launchApp, repoRoot } from '../../e2e-desktop/desktopApp';

const binary = process.env.BARSMITH_BINARY ?? join(repoRoot, 'build', 'barsmith');

const measure = `
  const [width, height, frames] = arguments;
  const length = width * height * 4;
  await window.__barsmithHost.invoke('ndi_status', {});
  await window.__barsmithHost.invoke('ndi_start', { id: 'bench', name: 'bench', width, height, fpsN: 50, fpsD: 1 });
  const pixels = new Uint8ClampedArray(length).fill(77);
  const staging = new Uint8Array(length);
  const headers = encodeURIComponent(JSON.stringify({ id: 'bench' }));
  const stage = [], extension = [], answer = [];
  for (let i = 0; i < frames; i++) {
    let t0 = performance.now();
    staging.set(pixels);
    stage.push(performance.now() - t0);
    t0 = performance.now();
    let sent;
    const answered = new Promise((resolve) => {
      sent = window.barsmith.sendFrame('ndi_frame', headers, staging, (ok, text) => resolve([ok, text]));
    });
    const t1 = performance.now();
    extension.push(t1 - t0);
    if (!sent) throw new Error('not taken');
    const [ok, text] = await answered;
    if (!ok) throw new Error(text);
    answer.push(performance.now() - t1);
    await new Promise((r) => setTimeout(r, 10));
  }
  await window.__barsmithHost.invoke('ndi_stop', { id: 'bench' });
  return { stage, extension, answer };
`;

const figure = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p: number) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)]!;
  // The page's clock ticks in whole milliseconds: the mean over many frames is the finer figure.
  const mean = values.reduce((sum, value) => sum + value, 0) / values.length;
  return `mean ${mean.toFixed(2)} ms, median ${at(0.5).toFixed(0)} ms, p95 ${at(0.95).toFixed(0)} ms`;
};

const app = await launchApp({ binary, env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_QUIET: '1' } });
try {
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
  console.log(`Frame hand-off on the page's main thread (${binary.replace(`${repoRoot}/`, '')}), load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  for (const [width, height] of [[1920, 1080], [3840, 2160]] as const) {
    const { stage, extension, answer } = await app.run<{ stage: number[]; extension: number[]; answer: number[] }>(measure, width, height, 100);
    // The first frames pay for fresh memory and a new region.
    const settled = (values: number[]) => values.slice(10);
    console.log(`${width}×${height}: staging copy ${figure(settled(stage))}; extension copy into its slot ${figure(settled(extension))}; sendFrame to the host's answer ${figure(settled(answer))}`);
  }
} finally {
  await app.quit();
}
