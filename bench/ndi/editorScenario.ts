// Live NDI from the real editor, as a user sets it up: "+ New project", the
// Project tab, "+ Output" (two 1920 × 1080 outputs), the project rate set to
// 50, both outputs ticked in the NDI panel, then one view (card, an output's
// map, or the project canvas) with its preview playing. The fake NDI runtime
// takes `sendMs` per send and notes when each frame arrives.

import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { fakeNdiFolder, launchApp, type DesktopApp } from '../../e2e-desktop/desktopApp';

export type EditorView = 'card' | 'map' | 'project';

/** The figures of one run, for the summary table. */
export interface RunFigures {
  fps: number[];
  skipped: number;
  roundTripP95: number;
  timerLateP95: number;
}

export const percentile = (values: number[], p: number) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;
};

const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

/**
 * WebDriver round trips (a script that returns at once), one every 100 ms
 * for `ms`: how long the window takes to answer anything.
 */
export async function sampleRoundTrips(app: DesktopApp, ms: number): Promise<number[]> {
  const trips: number[] = [];
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const started = monotonicMs();
    await app.driver.executeScript('return 1;');
    trips.push(monotonicMs() - started);
    await new Promise((r) => setTimeout(r, 100));
  }
  return trips;
}

/** Frames per second delivered to each sender instance between `from` and `to` (monotonic ms). */
export function deliveredFps(timesFile: string, from: number, to: number): Map<string, number> {
  const counts = new Map<string, number>();
  for (const line of existsSync(timesFile) ? readFileSync(timesFile, 'utf8').trim().split('\n') : []) {
    const [instance, ns] = line.split(' ');
    if (!instance || !ns) continue;
    const at = Number(ns) / 1e6;
    if (at >= from && at < to) counts.set(instance, (counts.get(instance) ?? 0) + 1);
  }
  return new Map([...counts].map(([instance, count]) => [instance, (1000 * count) / (to - from)]));
}

// A 10 ms timer's lateness on the page: what an input event would wait for.
const startTimerProbe = `
  window.__timerProbe = { lateness: [] };
  let due = performance.now() + 10;
  const probe = () => { const now = performance.now(); window.__timerProbe.lateness.push(now - due); due = now + 10; setTimeout(probe, 10); };
  setTimeout(probe, 10);
`;

const skippedInStatus = `
  const match = /(\\d+) frames? skipped/.exec(document.getElementById('ndiStatus').textContent);
  return match ? Number(match[1]) : 0;
`;

export async function setUpProject(app: DesktopApp): Promise<void> {
  const click = (css: string) => app.driver.findElement(By.css(css)).click();
  await click('#newProject');
  await click('#tabProject');
  await click('#addOutput');
  await app.run(`
    const fps = document.getElementById('fps');
    fps.value = '50';
    // As a choice from the list does: the value arrives with 'input', 'change' closes the step.
    fps.dispatchEvent(new Event('input', { bubbles: true }));
    fps.dispatchEvent(new Event('change', { bubbles: true }));
  `);
  const rate = await app.run<number>('return window.__barsmith.state.fps;');
  if (rate !== 50) throw new Error(`the project rate is ${rate}, not 50`);
  const outputs = await app.run<[number, number][]>('return window.__barsmith.state.project.outputs.map((o) => [o.width, o.height]);');
  if (JSON.stringify(outputs) !== JSON.stringify([[1920, 1080], [1920, 1080]])) throw new Error(`unexpected outputs ${JSON.stringify(outputs)}`);
  const deadline = Date.now() + 15_000;
  while ((await app.run<number>('return document.querySelectorAll("#ndiList label.check input:not([disabled])").length;')) < 2) {
    if (Date.now() > deadline) throw new Error('the NDI boxes never became enabled');
    await new Promise((r) => setTimeout(r, 100));
  }
  // The two outputs' own rows (each has no surface yet). A tick saves, and
  // the save rebuilds the list: each box is found again and ticked until it holds.
  for (const row of [1, 2]) {
    const box = `#ndiList label.check:nth-child(${row}) input`;
    while (!(await app.run<boolean>(`return document.querySelector('${box}').checked;`))) {
      if (Date.now() > deadline) throw new Error(`the box of output ${row} never held its tick`);
      await click(box);
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  while (!(await app.run<string>('return document.getElementById("ndiStatus").textContent;')).includes('streaming 2 sources')) {
    if (Date.now() > deadline) throw new Error('the two outputs never streamed');
    await new Promise((r) => setTimeout(r, 100));
  }
}

export async function openView(app: DesktopApp, view: EditorView): Promise<void> {
  if (view === 'card') await app.driver.findElement(By.id('tabCard')).click();
  else if (view === 'project') await app.driver.findElement(By.id('tabProject')).click();
  else await app.driver.findElement(By.xpath('//*[@id="outputList"]//button[contains(., "Open")]')).click();
  const playing = await app.run<string>('return document.getElementById("playPause").textContent;');
  if (playing !== 'Pause') await app.driver.findElement(By.id('playPause')).click();
}

/** One run: set up, let it settle `settleMs`, then measure for `ms`. */
export async function runEditorScenario(binary: string, view: EditorView, sendMs: number, ms: number, settleMs = 3000): Promise<{ lines: string[]; figures: RunFigures }> {
  const timesFile = join('/tmp', `barsmith-ndi-editor-${process.pid}-${Date.now()}.txt`);
  const app = await launchApp({
    binary,
    env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_QUIET: '1', BARSMITH_FAKE_NDI_TIMES: timesFile, BARSMITH_FAKE_NDI_SEND_MS: String(sendMs) },
  });
  try {
    await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
    await setUpProject(app);
    await openView(app, view);
    await new Promise((r) => setTimeout(r, settleMs));
    await app.run(startTimerProbe);
    const skippedBefore = await app.run<number>(skippedInStatus);
    const from = monotonicMs();
    const trips = await sampleRoundTrips(app, ms);
    const to = monotonicMs();
    const skippedAfter = await app.run<number>(skippedInStatus);
    const lateness = await app.run<number[]>('return window.__timerProbe.lateness;');
    const status = await app.run<string>('return document.getElementById("ndiStatus").textContent;');
    const fps = [...deliveredFps(timesFile, from, to).values()];
    const figures: RunFigures = { fps, skipped: skippedAfter - skippedBefore, roundTripP95: percentile(trips, 95), timerLateP95: percentile(lateness, 95) };
    const lines = [
      `  delivered ${fps.map((f) => `${f.toFixed(1)} fps`).join(', ')}; skipped ${figures.skipped} in ${(ms / 1000).toFixed(0)} s (${skippedBefore} while settling)`,
      `  window round trip p50 ${percentile(trips, 50).toFixed(0)} ms, p95 ${figures.roundTripP95.toFixed(0)} ms, max ${Math.max(...trips).toFixed(0)} ms (${trips.length} trips)`,
      `  page 10 ms timer late by p95 ${figures.timerLateP95.toFixed(1)} ms, max ${Math.max(...lateness).toFixed(1)} ms`,
      `  status: ${status}`,
    ];
    return { lines, figures };
  } finally {
    await app.quit();
    rmSync(timesFile, { force: true });
  }
}
