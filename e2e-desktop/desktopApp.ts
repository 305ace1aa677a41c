// Starts the real Barsmith binary through WebKitWebDriver and hands tests a
// selenium-webdriver session on its window.

import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Builder, Capabilities, type WebDriver } from 'selenium-webdriver';

export const repoRoot = resolve(import.meta.dirname, '..');
// The test build answers the save dialog from a file instead of opening it.
export const appBinary = process.env.BARSMITH_BINARY ?? join(repoRoot, 'build', 'barsmith-e2e');
export const fakeNdiFolder = join(repoRoot, 'build', 'tests', 'ndi', 'fake_runtime');

export interface DesktopApp {
  driver: WebDriver;
  /** Private folder of this app instance: temp dir, data home, save answers. */
  dir: string;
  /** Evaluates an async function body in the page; `done(value)` is the last argument. */
  run<T>(body: string, ...args: unknown[]): Promise<T>;
  /** The program's process (the driver's child) and its helper processes by kind. */
  processes(): AppProcesses;
  /**
   * A new session on the same running program, as `driver`: the driver ends
   * its session when the page's web process is lost, while the program
   * goes on with its page loaded again.
   */
  reattach(): Promise<void>;
  quit(): Promise<void>;
}

export interface AppProcesses {
  program: number | undefined;
  /** WebKitWebProcess children of the program. */
  web: number[];
  /** Every process below the program (web, network, ...). */
  helpers: number[];
}

function childrenOf(pid: number): number[] {
  try {
    return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).trim().split('\n').filter(Boolean).map(Number);
  } catch {
    return []; // none
  }
}

function commandOf(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
}

/** The program started by the driver `driverPid`, and what runs below it. */
export function appProcesses(driverPid: number | undefined): AppProcesses {
  const program = driverPid === undefined ? undefined : childrenOf(driverPid)[0];
  const helpers: number[] = [];
  for (let queue = program === undefined ? [] : childrenOf(program); queue.length > 0;) {
    const pid = queue.shift()!;
    helpers.push(pid);
    queue.push(...childrenOf(pid));
  }
  return { program, web: helpers.filter((pid) => commandOf(pid).startsWith('WebKitWebProces')), helpers };
}

export function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolvePort(port));
    });
  });
}

async function waitForDriver(port: number, driverProcess: ChildProcess): Promise<void> {
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    if (driverProcess.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driverProcess.exitCode}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

export interface LaunchOptions {
  /** Extra environment for the app (e.g. NDILIB_REDIST_FOLDER). */
  env?: Record<string, string>;
  /** Reuse this folder (and so the stored data of an earlier run); kept on quit. */
  dir?: string;
  binary?: string;
}

const startPaintNudge = `
  if (!window.__paintNudge) {
    const mark = document.createElement('div');
    mark.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
    document.documentElement.append(mark);
    let odd = false;
    const step = () => {
      if (window.__paintNudge !== mark) return;
      odd = !odd;
      mark.style.background = odd ? 'rgba(0,0,0,0.02)' : 'rgba(0,0,0,0.01)';
      requestAnimationFrame(step);
    };
    window.__paintNudge = mark;
    step();
  }
`;
const stopPaintNudge = 'window.__paintNudge?.remove(); window.__paintNudge = undefined;';

export async function launchApp(options: LaunchOptions = {}): Promise<DesktopApp> {
  const binary = options.binary ?? appBinary;
  if (!existsSync(binary)) throw new Error(`${binary} is missing: build the host first (make build)`);
  if (!process.env.DISPLAY) throw new Error('no DISPLAY: run these tests through e2e-desktop/run.sh');
  const dir = options.dir ?? mkdtempSync(join(tmpdir(), 'barsmith-desktop-'));
  const removeDir = () => {
    // The web view's helper processes may still be writing their stores for a
    // moment after the program is gone: retry instead of failing on ENOTEMPTY.
    // Cleaning up is best effort: a folder left in the temporary area is no
    // test failure.
    if (options.dir) return;
    try {
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.warn(`could not remove ${dir}: ${String(error)}`);
    }
  };
  const port = await freePort();
  // The app inherits the driver's environment.
  const env: Record<string, string> = {
    ...(process.env as Record<string, string>),
    GSETTINGS_BACKEND: 'memory',
    TMPDIR: dir,
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    BARSMITH_TEST_SAVE_ANSWER: join(dir, 'save-answer'),
    BARSMITH_TEST_SAVE_LOG: join(dir, 'save-log'),
    BARSMITH_TEST_SAVE_FOLDERS: join(dir, 'save-folders'),
    ...options.env,
  };
  for (const name of ['NDILIB_REDIST_FOLDER', 'NDI_RUNTIME_DIR_V6', 'NDI_RUNTIME_DIR_V5']) {
    if (!options.env?.[name]) delete env[name];
  }
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: 'ignore' });
  // Stops the driver and waits until it is gone (it ends the program it started).
  const stopDriver = () => new Promise<void>((resolveStop) => {
    if (driverProcess.exitCode !== null || driverProcess.signalCode !== null) return resolveStop();
    const timer = setTimeout(resolveStop, 5_000);
    driverProcess.once('exit', () => { clearTimeout(timer); resolveStop(); });
    driverProcess.kill();
  });
  // Page dialogs are answered in the native dialog, never by the driver.
  const session = async (browserOptions: Record<string, unknown>): Promise<WebDriver> => {
    const capabilities = new Capabilities({ browserName: 'Barsmith', unhandledPromptBehavior: 'ignore', 'webkitgtk:browserOptions': browserOptions });
    // A session that cannot start never answers: give up instead of hanging.
    const driver = await Promise.race([
      new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build(),
      new Promise<never>((_, reject) => setTimeout(() => reject(new Error('WebDriver session did not start within 30 s')), 30_000).unref()),
    ]);
    await driver.manage().setTimeouts({ script: 30_000 });
    // With accelerated compositing off (as the program sets it), WebKit takes
    // a screenshot at the page's next paint, which a still page never makes:
    // a one-pixel mark in the corner changes every frame while one is taken.
    const takeScreenshot = driver.takeScreenshot.bind(driver);
    driver.takeScreenshot = async () => {
      await driver.executeScript(startPaintNudge);
      try {
        return await takeScreenshot();
      } finally {
        await driver.executeScript(stopPaintNudge).catch(() => undefined);
      }
    };
    return driver;
  };
  try {
    await waitForDriver(port, driverProcess);
    const app: DesktopApp = {
      driver: await session({ binary, args: ['--automation'] }),
      dir,
      run: <T>(body: string, ...args: unknown[]) =>
        app.driver.executeAsyncScript<T>(`const done = arguments[arguments.length - 1]; (async () => { ${body} })().then(done, (e) => done({ rejected: String(e) }));`, ...args),
      processes: () => appProcesses(driverProcess.pid),
      async reattach() {
        // The driver started the program with the address of its inspector server.
        const { program } = appProcesses(driverProcess.pid);
        const environment = program === undefined ? '' : readFileSync(`/proc/${program}/environ`, 'utf8');
        const address = /(?:^|\0)WEBKIT_INSPECTOR_SERVER=([^\0]+)/.exec(environment)?.[1];
        if (!address) throw new Error('the program has no inspector server to attach to');
        // The driver holds one session and drops the lost page's only when
        // that session is next used (quitting it would end the program).
        for (let tries = 0; tries < 5; tries++) {
          const gone = await app.driver.getTitle().then(() => false, (error: Error) => error.name === 'NoSuchSessionError');
          if (gone) break;
        }
        app.driver = await session({ targetAddress: address });
      },
      quit: async () => {
        try {
          await app.driver.quit();
        } finally {
          await stopDriver();
          removeDir();
        }
      },
    };
    return app;
  } catch (error) {
    await stopDriver();
    removeDir();
    throw error;
  }
}

/** The X window of the app: its title and inner size, as the X server sees them. */
export function appWindow(title = 'Barsmith'): { id: string; title: string; width: number; height: number } | undefined {
  let ids: string[];
  try {
    ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' }).trim().split('\n');
  } catch {
    return undefined;
  }
  for (const id of ids.filter(Boolean)) {
    const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8' });
    const width = Number(/WIDTH=(\d+)/.exec(geometry)?.[1]);
    const height = Number(/HEIGHT=(\d+)/.exec(geometry)?.[1]);
    const name = execFileSync('xdotool', ['getwindowname', id], { encoding: 'utf8' }).trim();
    if (width > 1) return { id, title: name, width, height };
  }
  return undefined;
}
