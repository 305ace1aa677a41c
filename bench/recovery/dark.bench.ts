// How long a show goes dark when the display process is lost: from the kill
// of the page's web process (or the moment the page hangs) to the first NDI
// frame of the project's 1920 × 1080 output arriving at the stand-in runtime
// again. The runtime notes each frame's arrival on the same monotonic clock
// as this process. Three losses per run of the program: a fourth within a
// minute would stop the reloading.
//
// BARSMITH_BINARY  the host to run (default build/barsmith)

import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { fakeNdiFolder, launchApp, repoRoot, type DesktopApp } from '../../e2e-desktop/desktopApp';

const binary = process.env.BARSMITH_BINARY ?? join(repoRoot, 'build', 'barsmith');
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const now = () => process.hrtime.bigint();

async function waitFor(condition: () => boolean | Promise<boolean>, what: string, ms = 60_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(5);
  }
}

/** Frame arrivals: [instance, monotonic ns]. */
function arrivals(file: string): [number, bigint][] {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8').trim().split('\n').filter(Boolean).map((line) => {
    const [instance, ns] = line.split(' ');
    return [Number(instance), BigInt(ns!)];
  });
}

/** Milliseconds from `since` to the first frame of a sender newer than `after`. */
async function darkFor(times: string, since: bigint, after: number): Promise<number> {
  let first: bigint | undefined;
  await waitFor(() => {
    first = arrivals(times).find(([instance]) => instance > after)?.[1];
    return first !== undefined;
  }, 'frames again');
  return Number(first! - since) / 1e6;
}

async function streaming(app: DesktopApp, times: string): Promise<void> {
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
  await app.driver.executeScript(`
    document.getElementById('newProject').click();
    const output = window.__barsmith.state.project.outputs[0];
    Object.assign(output, { width: 1920, height: 1080 });
    document.getElementById('tabProject').click();
  `);
  await waitFor(async () => app.driver.executeScript<boolean>('const box = document.querySelector("#ndiList input"); return Boolean(box && !box.disabled);'), 'the NDI boxes');
  await app.driver.findElement(By.css('#ndiList label.check:nth-child(1) input')).click();
  await waitFor(() => arrivals(times).length >= 25, 'frames');
}

const lastInstance = (times: string) => Math.max(0, ...arrivals(times).map(([instance]) => instance));

const crashes: number[] = [];
let hung: number | undefined;
for (let run = 0; run < 2; run++) {
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-dark-'));
  const times = join(dir, 'ndi-times');
  const app = await launchApp({ binary, dir, env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_QUIET: '1', BARSMITH_FAKE_NDI_TIMES: times } });
  try {
    await streaming(app, times);
    for (let loss = 0; loss < 3; loss++) {
      await sleep(2000);
      const before = lastInstance(times);
      if (run === 1 && loss === 2) {
        // A page that stops answering: ended after 10 s without an answer.
        await app.reattach();
        await app.driver.executeScript('setTimeout(() => { for (;;) {} }, 0);');
        hung = await darkFor(times, now(), before);
        continue;
      }
      const web = app.processes().web;
      const since = now();
      for (const pid of web) process.kill(pid, 'SIGKILL');
      crashes.push(await darkFor(times, since, before));
    }
  } finally {
    await app.quit().catch(() => undefined);
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

const sorted = [...crashes].sort((a, b) => a - b);
const median = sorted.length % 2 ? sorted[sorted.length >> 1]! : (sorted[sorted.length / 2 - 1]! + sorted[sorted.length / 2]!) / 2;
console.log(`lost display process → NDI frames again (real host, fake runtime, 1 × 1920×1080 @ 25; load average ${loadavg().map((l) => l.toFixed(2)).join(' ')})`);
console.log(`  web process killed: median ${(median / 1000).toFixed(2)} s, range ${(sorted[0]! / 1000).toFixed(2)}–${(sorted.at(-1)! / 1000).toFixed(2)} s over ${sorted.length} losses`);
if (hung !== undefined) console.log(`  page hung (ended after 10 s without an answer): ${(hung / 1000).toFixed(2)} s`);
