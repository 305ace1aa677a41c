// A lost display process (the page's WebKitWebProcess) in the real program,
// with the stand-in NDI runtime whose trail file shows every sender created,
// destroyed and fed: the page comes back with the project as it was shown,
// says what happened, and its ticked output streams again from a new sender
// made only after the old one was stopped. A page that stops answering is
// ended and comes back the same way; losses that repeat stop at a page that
// says so.

import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fakeNdiFolder, launchApp, repoRoot, type DesktopApp } from './desktopApp';
import { waitForDialog, xdotool } from './dialogs';
import { newSmallProject } from './projects';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitFor(condition: () => boolean | Promise<boolean>, what: string, ms = 20_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

function lines(file: string): string[] {
  return existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n').filter(Boolean) : [];
}

const notice = (reason: string) => `The display process stopped (${reason}) and was restarted; your project is as last saved.`;

function killWebProcesses(app: DesktopApp): number[] {
  const pids = app.processes().web;
  expect(pids.length).toBeGreaterThan(0);
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  return pids;
}

/** A session on the page loaded again (the driver ends its session with the lost page). */
async function reattach(app: DesktopApp, loaded = 'window.__barsmith !== undefined'): Promise<void> {
  await waitFor(async () => {
    try {
      await app.reattach();
      return true;
    } catch {
      return false;
    }
  }, 'a session on the page loaded again');
  await waitFor(async () => (await app.driver.executeScript(`return ${loaded};`)) === true, 'the page');
}

async function screenshot(app: DesktopApp, name: string): Promise<void> {
  await app.run('await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));');
  const dir = join(repoRoot, 'test-results', 'desktop');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, `${name}.png`), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
}

function removeBestEffort(dir: string): void {
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.warn(`could not remove ${dir}: ${String(error)}`);
  }
}

/** A new small project whose output streams over NDI, shown with that output's map open. */
async function streamingProject(app: DesktopApp, trail: string): Promise<string> {
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
  await app.driver.executeScript(newSmallProject);
  await waitFor(async () => (await app.driver.executeScript<boolean>('const box = document.querySelector("#ndiList label.check input"); return Boolean(box && !box.disabled);')), 'the NDI boxes');
  await app.driver.findElement(By.css('#ndiList label.check:nth-child(1) input')).click();
  await app.driver.executeScript('window.__barsmith.activeOutputId = 1;');
  await waitFor(() => lines(trail).filter((line) => line.startsWith('send 1 ')).length >= 5, 'frames of the first sender');
  return app.driver.executeScript<string>('return window.__barsmith.currentProjectId;');
}

describe('a lost display process', () => {
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-recovery-'));
  const trail = join(dir, 'ndi-trail');
  const log = join(dir, 'barsmith-diag.log');
  let app: DesktopApp;
  let projectId: string;
  beforeAll(async () => {
    app = await launchApp({ dir, env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: trail } });
    projectId = await streamingProject(app, trail);
  });
  afterAll(async () => {
    await app?.quit();
    removeBestEffort(dir);
  });

  it('comes back with the project as it was shown, says why, and streams again from a sender made after the old one stopped', async () => {
    const before = lines(trail).length;
    const lost = killWebProcesses(app);
    await reattach(app);
    expect(app.processes().web.some((pid) => lost.includes(pid))).toBe(false);
    expect(await app.driver.executeScript(`
      const b = window.__barsmith;
      return [b.currentProjectId, b.state.mode, b.activeOutputId, document.getElementById('splash').hidden, location.href];
    `)).toEqual([projectId, 'project', 1, true, 'barsmith://app/index.html']);
    expect(await app.driver.executeScript('return [document.getElementById("recoveryNotice").hidden, document.getElementById("recoveryText").textContent];'))
      .toEqual([false, notice('crashed')]);

    await waitFor(() => lines(trail).slice(before).some((line) => line.startsWith('send 2 ')), 'frames of the new sender');
    const after = lines(trail).slice(before);
    expect(after.filter((line) => !line.startsWith('send ')).slice(0, 2)).toEqual(['destroy 1', 'create 2 BARSMITH - OUTPUT 1']);
    expect(after.findIndex((line) => line.startsWith('send 2 '))).toBeGreaterThan(after.indexOf('create 2 BARSMITH - OUTPUT 1'));
    expect(lines(log).at(-1)).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ display process stopped \(crashed\); 1 NDI sender stopped; page reloaded \(1 stop in the last minute\)$/);
    await screenshot(app, 'recovered-after-crash');

    await app.driver.findElement(By.id('recoveryDismiss')).click();
    expect(await app.driver.executeScript('return document.getElementById("recoveryNotice").hidden;')).toBe(true);
  });

  it('counts a question the page is waiting on as no hang', async () => {
    const pids = app.processes().web;
    const logged = lines(log).length;
    await app.driver.executeScript('setTimeout(() => { window.__answer = confirm("Replace the current project with the imported one?"); }, 0);');
    const dialog = await waitForDialog();
    await sleep(12_000);
    expect([app.processes().web, lines(log).length]).toEqual([pids, logged]);
    xdotool('windowfocus', '--sync', dialog);
    xdotool('key', '--clearmodifiers', 'Escape');
    await waitFor(async () => (await app.driver.executeScript('return window.__answer;')) === false, 'the answer');
  });

  it('ends a page that stops answering for 10 s and brings it back the same way', async () => {
    const before = lines(trail).length;
    const logged = lines(log).length;
    await app.driver.executeScript('setTimeout(() => { for (;;) {} }, 50);');
    await waitFor(() => lines(log).length > logged, 'the page to be ended', 30_000);
    expect(lines(log).at(-1)).toMatch(/ display process stopped \(not responding\); 1 NDI sender stopped; page reloaded \(\d stops in the last minute\)$/);
    await reattach(app);
    expect(await app.driver.executeScript('return [window.__barsmith.currentProjectId, window.__barsmith.activeOutputId, document.getElementById("recoveryText").textContent];'))
      .toEqual([projectId, 1, notice('not responding')]);
    await waitFor(() => lines(trail).slice(before).some((line) => line.startsWith('send 3 ')), 'frames of the next sender');
    expect(lines(trail).slice(before).filter((line) => !line.startsWith('send ')).slice(0, 2)).toEqual(['destroy 2', 'create 3 BARSMITH - OUTPUT 1']);
  });
});

describe('losses that keep coming', () => {
  it('stop reloading after the fourth within a minute, with every sender stopped, until the user asks for Reload', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-recovery-'));
    const trail = join(dir, 'ndi-trail');
    const log = join(dir, 'barsmith-diag.log');
    const app = await launchApp({ dir, env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_TRAIL: trail } });
    try {
      const projectId = await streamingProject(app, trail);
      for (let loss = 1; loss <= 4; loss++) {
        const lost = killWebProcesses(app);
        await waitFor(() => lines(log).length === loss, `loss ${loss} in the log`);
        await waitFor(() => app.processes().web.some((pid) => !lost.includes(pid)), 'a new display process');
      }
      expect(lines(log).map((line) => line.replace(/^\S+ /, ''))).toEqual([
        'display process stopped (crashed); 1 NDI sender stopped; page reloaded (1 stop in the last minute)',
        expect.stringMatching(/^display process stopped \(crashed\); [01] NDI senders? stopped; page reloaded \(2 stops in the last minute\)$/),
        expect.stringMatching(/^display process stopped \(crashed\); [01] NDI senders? stopped; page reloaded \(3 stops in the last minute\)$/),
        expect.stringMatching(/^display process stopped \(crashed\); [01] NDI senders? stopped; not reloaded: 4 stops in the last minute$/),
      ]);
      await reattach(app, 'document.getElementById("reload") !== null');
      expect(await app.driver.executeScript('return [location.href, document.querySelector("h1").textContent, document.getElementById("what").textContent];')).toEqual([
        'barsmith://app/',
        'The display process keeps stopping',
        'It stopped 4 times within a minute (last: crashed). Barsmith has stopped restarting it, so that the machine stays usable. NDI outputs are off.',
      ]);
      await screenshot(app, 'recovery-halted');
      // Every sender made was stopped again, and none streams on.
      const made = lines(trail).filter((line) => line.startsWith('create ')).length;
      expect(lines(trail).filter((line) => line.startsWith('destroy ')).length).toBe(made);
      const settled = lines(trail).length;
      await sleep(1000);
      expect(lines(trail)).toHaveLength(settled);

      await app.driver.findElement(By.id('reload')).click();
      await waitFor(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 'the document');
      expect(await app.driver.executeScript('return [window.__barsmith.currentProjectId, document.getElementById("recoveryText").textContent];'))
        .toEqual([projectId, notice('crashed')]);
      await waitFor(() => lines(trail).slice(settled).some((line) => line.startsWith('send ')), 'frames again');
      // Losses count afresh after the user's Reload.
      killWebProcesses(app);
      await waitFor(() => lines(log).length === 5, 'the next loss');
      expect(lines(log).at(-1)).toMatch(/page reloaded \(1 stop in the last minute\)$/);
    } finally {
      await app.quit();
      removeBestEffort(dir);
    }
  });
});
