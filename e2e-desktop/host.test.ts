// The real desktop host: window, embedded document, script bridge and the six
// commands, driven through WebKitWebDriver under Xvfb.

import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appWindow, fakeNdiFolder, launchApp, repoRoot, type DesktopApp } from './desktopApp';

// Calls a host command from the page; resolves with the reply or {rejected}.
const invoke = (app: DesktopApp, command: string, payload: unknown, headers?: Record<string, string>) =>
  app.run<unknown>('return window.__barsmithHost.invoke(arguments[0], arguments[1], arguments[2] ? { headers: arguments[2] } : undefined);', command, payload, headers ?? null);

// Calls a command with a raw body of `length` bytes, byte i = (i * 7 + 3) & 255,
// built in the page as `kind` (a typed array, a typed array viewing the middle
// of a larger buffer, an ArrayBuffer or a Blob).
const invokeBytes = (app: DesktopApp, command: string, length: number, kind: 'u8' | 'view' | 'buffer' | 'blob', headers: Record<string, string>) =>
  app.run<unknown>(`
    const [command, length, kind, headers] = arguments;
    const bytes = kind === 'view' ? new Uint8Array(length + 16).fill(0xee).subarray(8, 8 + length) : new Uint8Array(length);
    for (let i = 0; i < length; i++) bytes[i] = (i * 7 + 3) & 255;
    const payload = kind === 'u8' || kind === 'view' ? bytes : kind === 'buffer' ? bytes.buffer : new Blob([bytes]);
    return window.__barsmithHost.invoke(command, payload, { headers });
  `, command, length, kind, headers);

function expectedBytes(length: number): Buffer {
  const bytes = Buffer.alloc(length);
  for (let i = 0; i < length; i++) bytes[i] = (i * 7 + 3) & 255;
  return bytes;
}

async function screenshot(app: DesktopApp, name: string): Promise<void> {
  await app.run('await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));');
  const dir = join(repoRoot, 'test-results', 'desktop');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, `${name}.png`), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
}

describe('desktop host without an NDI runtime', () => {
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp();
    await app.driver.wait(async () => (await app.driver.executeScript('return document.readyState')) === 'complete', 15_000);
  });
  afterAll(async () => app?.quit());

  it('opens the window "Barsmith" at 1440 × 900 on the embedded document', async () => {
    expect(await app.driver.getTitle()).toBe('Barsmith');
    expect(await app.driver.getCurrentUrl()).toBe('barsmith://app/index.html');
    const window = appWindow();
    expect(window).toEqual({ id: expect.any(String), title: 'Barsmith', width: 1440, height: 900 });
    // The product icon, and the window's role "main".
    const properties = execFileSync('xprop', ['-id', window!.id, '_NET_WM_ICON', 'WM_WINDOW_ROLE'], { encoding: 'utf8' });
    expect(properties).toContain('Icon (32 x 32)');
    expect(properties).toContain('WM_WINDOW_ROLE(STRING) = "main"');
    const inner = await app.driver.executeScript<number[]>('return [innerWidth, innerHeight, isSecureContext];');
    expect(inner).toEqual([1440, 900, true]);
    // The front end found the bridge at start-up (it marks the document) and starts on the splash.
    await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 10_000);
    expect(await app.driver.executeScript('return [document.body.hasAttribute("data-desktop"), !document.getElementById("splash").hidden];')).toEqual([true, true]);
    await screenshot(app, 'main-window');
  });

  it('serves the hashed assets the document names, with their types, and 404 elsewhere', async () => {
    const assets = readdirSync(join(repoRoot, 'dist', 'assets'));
    const script = assets.find((name) => /^index-[\w-]+\.js$/.test(name));
    const style = assets.find((name) => /^index-[\w-]+\.css$/.test(name));
    expect(script && style).toBeTruthy();
    const served = await app.run<{ path: string; status: number; type: string; size: number }[]>(`
      const paths = [...document.querySelectorAll('script[src], link[rel=stylesheet]')].map((e) => new URL(e.src || e.href).pathname);
      const out = [];
      for (const path of [...paths, '/index.html', '/nope.js', '/assets/index-missing.js']) {
        const r = await fetch(path);
        out.push({ path, status: r.status, type: r.headers.get('content-type'), size: (await r.arrayBuffer()).byteLength });
      }
      return out;
    `);
    const size = (path: string) => readFileSync(join(repoRoot, 'dist', path)).length;
    expect(served).toEqual(expect.arrayContaining([
      { path: `/assets/${script}`, status: 200, type: 'text/javascript; charset=utf-8', size: size(`assets/${script}`) },
      { path: `/assets/${style}`, status: 200, type: 'text/css; charset=utf-8', size: size(`assets/${style}`) },
      { path: '/index.html', status: 200, type: 'text/html; charset=utf-8', size: size('index.html') },
      { path: '/nope.js', status: 404, type: expect.any(String), size: expect.any(Number) },
      { path: '/assets/index-missing.js', status: 404, type: expect.any(String), size: expect.any(Number) },
    ]));
    expect(served.filter((s) => s.path.startsWith('/assets/index-') && s.status === 200)).toHaveLength(2);
  });

  it('runs commands only for calls made through the bridge', async () => {
    const replies = await app.run<unknown[]>(`
      const post = await fetch('/__invoke/diag', { method: 'POST', body: '{"msg":"forged"}' });
      const get = await fetch('/__invoke/diag');
      return [post.status, await post.text(), get.status];
    `);
    expect(replies).toEqual([403, 'not a bridge call', 405]);
    expect(existsSync(join(app.dir, 'barsmith-diag.log'))).toBe(false);
  });

  it('refuses to shrink the window below 960 × 620', async () => {
    await app.driver.manage().window().setRect({ width: 700, height: 400 });
    const inner = await app.driver.executeScript<number[]>('return [innerWidth, innerHeight];');
    expect(inner[0]).toBeGreaterThanOrEqual(960);
    expect(inner[1]).toBeGreaterThanOrEqual(620);
    await app.driver.manage().window().setRect({ width: 1440, height: 900 });
  });

  it.each([
    ['ndi_status', {}, 'missing'],
    ['ndi_stop', { id: 'never-started' }, null],
    ['ndi_start', { id: 'out-1', name: 'BARSMITH - A', width: 64, height: 32, fpsN: 30, fpsD: 1 }, { rejected: 'NDI runtime not available' }],
    ['ndi_start', { id: 'out-1', name: 'A', width: 64, height: 32, fpsN: 30 }, { rejected: 'invalid argument `fpsD` of command `ndi_start`: missing' }],
    ['ndi_start', { id: 'out-1', name: 'A', width: 64.5, height: 32, fpsN: 30, fpsD: 1 }, { rejected: 'invalid argument `width` of command `ndi_start`: expected an unsigned 32-bit integer' }],
    ['no_such_command', {}, { rejected: 'command `no_such_command` not found' }],
    ['export_blob', { name: 'x.png' }, { rejected: 'expected raw body' }],
  ])('%s %j → %j', async (command, payload, expected) => {
    expect(await invoke(app, command, payload)).toEqual(expected);
  });

  it('checks the id header before the body of ndi_frame', async () => {
    expect(await invoke(app, 'ndi_frame', { id: 'out-1' })).toEqual({ rejected: 'missing id header' });
    expect(await invokeBytes(app, 'ndi_frame', 16, 'u8', { id: 'scr-é' })).toEqual({ rejected: 'missing id header' });
    expect(await invoke(app, 'ndi_frame', {}, { id: 'out-1' })).toEqual({ rejected: 'expected raw frame body' });
    expect(await invokeBytes(app, 'ndi_frame', 16, 'u8', { id: 'out-1' })).toEqual({ rejected: 'NDI runtime not available' });
  });

  it('diag appends each message and a line feed to barsmith-diag.log in the temporary folder', async () => {
    expect(await invoke(app, 'diag', { msg: 'a' })).toBeNull();
    expect(await invoke(app, 'diag', { msg: 'b' })).toBeNull();
    expect(readFileSync(join(app.dir, 'barsmith-diag.log'), 'utf8')).toBe('a\nb\n');
  });

  it.each([
    ['u8', 8 * 1024 * 1024 + 5],
    ['view', 4099],
    ['buffer', 1000],
    ['blob', 300_001],
  ] as const)('export_blob writes exactly the bytes of a %s body (%i bytes)', async (kind, length) => {
    const target = join(app.dir, `out-${kind}.bin`);
    writeFileSync(target, 'old content to be replaced '.repeat(100));
    writeFileSync(join(app.dir, 'save-answer'), target);
    expect(await invokeBytes(app, 'export_blob', length, kind, { name: `card ${kind}.mp4` })).toBe(true);
    expect(readFileSync(target).equals(expectedBytes(length))).toBe(true);
    expect(readFileSync(join(app.dir, 'save-log'), 'utf8').trim().split('\n').at(-1)).toBe(`card ${kind}.mp4`);
  });

  // The bridge states the body's length so the host can size its buffer once;
  // a wrong statement must neither cut nor pad the body.
  it.each([['1'], ['5000000'], ['300001'], ['many']])('export_blob writes the whole body when the stated length is %s', async (stated) => {
    const length = 300_001;
    const target = join(app.dir, `stated-${stated}.bin`);
    writeFileSync(join(app.dir, 'save-answer'), target);
    const reply = await app.run<unknown[]>(`
      const [length, stated] = arguments;
      const bytes = new Uint8Array(length);
      for (let i = 0; i < length; i++) bytes[i] = (i * 7 + 3) & 255;
      const response = await fetch('/__invoke/export_blob', { method: 'POST', body: bytes, headers: {
        'Barsmith-Payload': 'raw', 'Barsmith-Length': stated,
        'Barsmith-Headers': encodeURIComponent(JSON.stringify({ name: 'x.bin' })),
      } });
      return [response.status, await response.text()];
    `, length, stated);
    expect(reply).toEqual([200, 'true']);
    expect(readFileSync(target).equals(expectedBytes(length))).toBe(true);
  });

  it('export_blob: cancel replies false, a bad name suggests export.bin, a bad path rejects', async () => {
    writeFileSync(join(app.dir, 'save-answer'), '');
    expect(await invokeBytes(app, 'export_blob', 10, 'u8', { name: 'café.png' })).toBe(false);
    expect(readFileSync(join(app.dir, 'save-log'), 'utf8').trim().split('\n').at(-1)).toBe('export.bin');
    writeFileSync(join(app.dir, 'save-answer'), join(app.dir, 'missing-folder', 'x.bin'));
    expect(await invokeBytes(app, 'export_blob', 10, 'u8', {})).toEqual({ rejected: 'No such file or directory' });
    expect(existsSync(join(app.dir, 'missing-folder'))).toBe(false);
  });
});

describe('desktop host with the fake NDI runtime', () => {
  let app: DesktopApp;
  beforeAll(async () => {
    if (!existsSync(join(fakeNdiFolder, 'libndi.so.6'))) throw new Error(`fake NDI runtime missing in ${fakeNdiFolder}`);
    app = await launchApp({ env: { NDILIB_REDIST_FOLDER: fakeNdiFolder } });
  });
  afterAll(async () => app?.quit());

  it('starts a sender, takes a 1920 × 1080 frame, refuses a short one, and stops', async () => {
    expect(await invoke(app, 'ndi_status', {})).toBe('ok');
    expect(await invoke(app, 'ndi_start', { id: 'out-1', name: 'BARSMITH - OUTPUT 1', width: 1920, height: 1080, fpsN: 30, fpsD: 1 })).toBeNull();
    expect(await invokeBytes(app, 'ndi_frame', 1920 * 1080 * 4, 'u8', { id: 'out-1' })).toBeNull();
    expect(await invokeBytes(app, 'ndi_frame', 1920 * 1080 * 4 - 1, 'u8', { id: 'out-1' })).toEqual({ rejected: 'short frame' });
    expect(await invokeBytes(app, 'ndi_frame', 64, 'u8', { id: 'out-2' })).toEqual({ rejected: 'unknown NDI sender' });
    expect(await invoke(app, 'ndi_start', { id: 'out-1', name: 'nul\u0000name', width: 4, height: 2, fpsN: 30, fpsD: 1 }))
      .toEqual({ rejected: 'nul byte found in provided data at position: 3' });
    expect(await invoke(app, 'ndi_stop', { id: 'out-1' })).toBeNull();
    expect(await invokeBytes(app, 'ndi_frame', 32, 'u8', { id: 'out-1' })).toEqual({ rejected: 'unknown NDI sender' });
  });
});

describe('desktop host storage', () => {
  it('keeps local storage in the per-user data folder between runs', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-storage-'));
    try {
      const first = await launchApp({ dir });
      await first.run("localStorage.setItem('barsmith-hub-v1', JSON.stringify({ projects: ['p1'] }));");
      await first.quit();
      expect(existsSync(join(dir, 'data', 'barsmith'))).toBe(true);

      const second = await launchApp({ dir });
      try {
        expect(await second.run("return localStorage.getItem('barsmith-hub-v1');")).toBe('{"projects":["p1"]}');
      } finally {
        await second.quit();
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
