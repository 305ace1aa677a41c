// How long before a kill of the whole program an edit must have been made to
// survive it. An edit (the card title, typed through the editor) is made on
// an open project, the program and all its processes are stopped and killed
// a set time later, and the next start shows whether the edit is there.
// Before: local storage alone (the journal's IndexedDB writes are dropped in
// the page, as the program was without it). After: the program as it is.
//
// BARSMITH_BINARY             the host to run (default build/barsmith)
// BARSMITH_CRASH_BENCH_TRIES  tries per delay and way (default 2)
// BARSMITH_CRASH_BENCH_DELAYS delays in ms, comma-separated (default 0 … 1000)

import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp, repoRoot, type DesktopApp } from '../../e2e-desktop/desktopApp';

const binary = process.env.BARSMITH_BINARY ?? join(repoRoot, 'build', 'barsmith');
const tries = Number(process.env.BARSMITH_CRASH_BENCH_TRIES ?? 2);
const delays = (process.env.BARSMITH_CRASH_BENCH_DELAYS ?? '0,25,50,100,200,300,400,500,600,800,1000').split(',').map(Number);
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

const ready = (app: DesktopApp) =>
  app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);

/** True when an edit made `delay` ms before the program was killed is there at the next start. */
async function survives(dir: string, id: string, delay: number, journal: boolean): Promise<boolean> {
  const app = await launchApp({ binary, dir });
  const mark = `EDIT ${delay} ${Date.now()}`;
  try {
    await ready(app);
    await app.driver.executeScript('window.__barsmith.openProject(arguments[0]);', id);
    if (!journal) await app.driver.executeScript('IDBObjectStore.prototype.put = function () { return {}; };');
    // Well clear of the last write's commit: the edit opens a transaction of its own.
    await sleep(1200);
    const { program, helpers } = app.processes();
    const all = [program!, ...helpers];
    const edited = Date.now();
    await app.driver.executeScript(`
      const title = document.getElementById('title');
      title.value = arguments[0];
      title.dispatchEvent(new Event('input', { bubbles: true }));
    `, mark);
    await sleep(Math.max(0, delay - (Date.now() - edited)));
    for (const pid of all) process.kill(pid, 'SIGSTOP');
    for (const pid of all) process.kill(pid, 'SIGKILL');
  } finally {
    await app.quit().catch(() => undefined);
  }
  const again = await launchApp({ binary, dir });
  try {
    await ready(again);
    await again.driver.executeScript('window.__barsmith.openProject(arguments[0]);', id);
    return (await again.driver.executeScript('return window.__barsmith.state.title;')) === mark;
  } finally {
    await again.quit();
  }
}

const dir = mkdtempSync(join(tmpdir(), 'barsmith-crash-'));
try {
  const setup = await launchApp({ binary, dir });
  await ready(setup);
  await setup.driver.executeScript('document.getElementById("newProject").click();');
  const id = await setup.driver.executeScript<string>('return window.__barsmith.currentProjectId;');
  await sleep(1500);
  await setup.quit();

  const rows: string[] = [];
  const window: Record<string, number> = {};
  for (const [way, journal] of [['local storage alone', false], ['with the journal', true]] as const) {
    let longestLost = -1;
    const cells: string[] = [];
    for (const delay of delays) {
      let kept = 0;
      for (let i = 0; i < tries; i++) if (await survives(dir, id, delay, journal)) kept++;
      if (kept < tries) longestLost = delay;
      cells.push(`${delay}:${kept}/${tries}`);
    }
    window[way] = longestLost;
    rows.push(`  ${way.padEnd(20)} ${cells.join('  ')}`);
  }
  console.log(`edit → kill -9 of the whole program, kept/tried by delay in ms (load average ${loadavg().map((l) => l.toFixed(2)).join(' ')})`);
  for (const row of rows) console.log(row);
  for (const [way, longest] of Object.entries(window)) {
    console.log(`  ${way}: ${longest < 0 ? 'no edit lost, even killed at once' : `edits lost when killed up to ${longest} ms after them`}`);
  }
} finally {
  rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}
