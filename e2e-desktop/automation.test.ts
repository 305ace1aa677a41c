// WebDriver may drive the program only when it was started with --automation.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Builder, Capabilities } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { freePort, repoRoot } from './desktopApp';

describe('automation switch', () => {
  it.each([
    ['with --automation', true, ['--automation']],
    ['without --automation', false, []],
  ])('a running program started %s accepts a WebDriver session: %s', async (_label, accepted, args: string[]) => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-automation-'));
    const inspectorPort = await freePort();
    const driverPort = await freePort();
    const app = spawn(join(repoRoot, 'build', 'barsmith'), args, {
      env: { ...process.env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`, XDG_DATA_HOME: join(dir, 'data'), TMPDIR: dir },
      stdio: 'ignore',
    });
    const driverProcess = spawn('WebKitWebDriver', [`--port=${driverPort}`, '--host=127.0.0.1'], { stdio: 'ignore' });
    try {
      // Wait until the program's inspector server and the driver listen.
      const deadline = Date.now() + 15_000;
      const listening = (port: number) => new Promise<boolean>((resolve) => {
        const socket = connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
        socket.on('error', () => resolve(false));
      });
      while (!(await listening(inspectorPort)) || !(await listening(driverPort))) {
        if (Date.now() > deadline) throw new Error('program or driver did not start');
        await new Promise((r) => setTimeout(r, 100));
      }
      const capabilities = new Capabilities({ browserName: 'Barsmith', 'webkitgtk:browserOptions': { targetAddress: `127.0.0.1:${inspectorPort}` } });
      const session = Promise.race([
        new Builder().usingServer(`http://127.0.0.1:${driverPort}`).withCapabilities(capabilities).build(),
        new Promise<never>((_, reject) => setTimeout(() => reject(new Error('no answer')), 10_000)),
      ]);
      if (accepted) {
        const driver = await session;
        // The automation window is set up like the normal one.
        expect(await driver.getTitle()).toBe('Barsmith');
        expect(await driver.executeAsyncScript('arguments[0](window.__barsmithHost !== undefined)')).toBe(true);
        await driver.quit();
      } else {
        await expect(session).rejects.toThrow();
      }
    } finally {
      driverProcess.kill();
      const exited = new Promise((resolve) => app.once('exit', resolve));
      if (app.exitCode === null && app.kill()) await exited;
      // The web view's helper processes may outlive the program for a moment.
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  });
});
