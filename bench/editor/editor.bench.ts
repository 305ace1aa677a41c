// Prints start-up and save figures of the editor inside the real desktop host.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp, repoRoot, type DesktopApp } from '../../e2e-desktop/desktopApp';

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};
const fixed = (value: number, digits = 1) => value.toFixed(digits).padStart(9);

const binary = join(repoRoot, 'build', 'barsmith');
const runs = 10;
const rows: [string, string][] = [];
const dir = mkdtempSync(join(tmpdir(), 'barsmith-editor-bench-'));

const ready = (app: DesktopApp) =>
  app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);

// One stored project to open at every start.
const setup = await launchApp({ binary, dir });
await ready(setup);
const projectId = await setup.run<string>(`
  document.getElementById('newProject').click();
  return window.__barsmith.currentProjectId;
`);
await setup.quit();

const splash: number[] = [];
const openToCard: number[] = [];
const startToCard: number[] = [];
const openCall: number[] = [];
let cardDrawn = true;
for (let i = 0; i < runs; i++) {
  const requested = Date.now();
  const app = await launchApp({ binary, dir });
  await ready(app);
  // The first frame is the splash: the document starts on it. The page marks
  // the second display frame after start-up.
  await app.driver.wait(async () => (await app.driver.executeScript('return performance.getEntriesByName("barsmith-first-frame").length')) === 1, 15_000);
  const painted = await app.driver.executeScript<number>(
    'return performance.timeOrigin + performance.getEntriesByName("barsmith-first-frame")[0].startTime;');
  splash.push(painted - requested);
  // Open the project, then wait until the preview has drawn its card (its
  // hit boxes fill) and two display frames have passed.
  const result = await app.run<{ opened: number; call: number; shown: number; done: number; drawn: boolean }>(`
    const b = window.__barsmith;
    const opened = Date.now();
    b.openProject(arguments[0]);
    const call = Date.now() - opened;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    await frame(); await frame();
    const shown = Date.now();
    let drawn = b.elementHitboxes.length > 0;
    for (let n = 0; n < 30 && !drawn; n++) { await frame(); drawn = b.elementHitboxes.length > 0; }
    await frame(); await frame();
    return { opened, call, shown, done: Date.now(), drawn };
  `, projectId);
  cardDrawn &&= result.drawn;
  // Without a preview loop nothing is drawn: take the editor shown (two frames after opening).
  const done = result.drawn ? result.done : result.shown;
  openToCard.push(done - result.opened);
  openCall.push(result.call);
  startToCard.push(done - requested);
  await app.quit();
}
rows.push([`start → splash painted (median of ${runs}), ms`, fixed(median(splash))]);
rows.push([`start → first card painted after opening (median of ${runs}), ms`, fixed(median(startToCard))]);
rows.push(['  of which open → card painted, ms', fixed(median(openToCard))]);
rows.push(['  of which the openProject call itself, ms', fixed(median(openCall))]);
if (!cardDrawn) rows.push(['  (no preview loop registered yet: figures are to the editor shown, no card drawn)', '']);

// save of a project holding a 2 MB logo, through a bound control (its input
// handler stores the setting and calls save).
const app = await launchApp({ binary, dir });
await ready(app);
const saved = await app.run<{ times: number[]; stored: boolean; length: number }>(`
  const b = window.__barsmith;
  b.openProject(arguments[0]);
  const bytes = new Uint8Array(2 * 1024 * 1024);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 2654435761) >>> 24;
  let binary = '';
  for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
  const dataURL = 'data:image/png;base64,' + btoa(binary);
  b.state.overlays.push({ id: 1, type: 'image', name: 'logo.png', dataURL, x: 0.5, y: 0.7, scale: 0.15 });
  const title = document.getElementById('title');
  const times = [];
  for (let i = 0; i < 11; i++) {
    title.value = 'SAVE ' + i;
    const t = performance.now();
    title.dispatchEvent(new Event('input', { bubbles: true }));
    times.push(performance.now() - t);
  }
  const stored = (localStorage.getItem('barsmith-proj-' + b.currentProjectId) || '').includes('SAVE 10');
  return { times: times.slice(1), stored, length: dataURL.length };
`, projectId);
await app.quit();
rows.push([`save, project with a 2 MB logo (${(saved.length / 1e6).toFixed(1)} MB data URL), ms (median of 10)`, fixed(median(saved.times), 2)]);
rows.push(['  slowest, ms', fixed(Math.max(...saved.times), 2)]);
rows.push([`  stored: ${saved.stored ? 'yes' : 'no (the store refused it; warning shown)'}`, '']);

const width = Math.max(...rows.map(([label]) => label.length));
console.log(`${'editor (build/barsmith under Xvfb)'.padEnd(width)}     value`);
for (const [label, value] of rows) console.log(`${label.padEnd(width)} ${value}`);
try {
  rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
} catch {
  // The web view's helpers may still be writing their caches: leaving the folder is harmless.
}
