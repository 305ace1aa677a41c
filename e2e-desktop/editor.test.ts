// The editor inside the real program: projects kept across a restart, "Save
// project" through the real save dialog, the import's replace question
// answered in the native dialog, and a look at every mode.

import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, repoRoot, type DesktopApp } from './desktopApp';
import { waitForDialog, xdotool } from './dialogs';

const realBinary = join(repoRoot, 'build', 'barsmith');

async function answer(key: string): Promise<void> {
  const dialog = await waitForDialog();
  xdotool('windowfocus', '--sync', dialog);
  xdotool('key', '--clearmodifiers', key);
}

const ready = (app: DesktopApp) =>
  app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);

const script = <T>(app: DesktopApp, body: string, ...args: unknown[]) => app.driver.executeScript<T>(body, ...args);

async function screenshot(app: DesktopApp, name: string): Promise<void> {
  await app.run('await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));');
  const dir = join(repoRoot, 'test-results', 'desktop');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, `${name}.png`), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
}

describe('projects across a restart', () => {
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-editor-'));
  afterAll(() => {
    // Best effort: the web view's helpers may still be writing their caches.
    try {
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.warn(`could not remove ${dir}: ${String(error)}`);
    }
  });

  it('keeps a created and changed project when the program starts again', async () => {
    const first = await launchApp({ dir, binary: realBinary });
    let id: string;
    try {
      await ready(first);
      await screenshot(first, 'editor-splash');
      await script(first, 'document.getElementById("newProject").click();');
      id = await script<string>(first, 'return window.__barsmith.currentProjectId;');
      await script(first, `
        const title = document.getElementById('title');
        title.value = 'KEPT ACROSS RUNS';
        title.dispatchEvent(new Event('input', { bubbles: true }));
        const fps = document.getElementById('fps');
        fps.value = '50';
        fps.dispatchEvent(new Event('input', { bubbles: true }));
      `);
      await screenshot(first, 'editor-card');
    } finally {
      await first.quit();
    }
    const second = await launchApp({ dir, binary: realBinary });
    try {
      await ready(second);
      const hub = await script<{ projects: { id: string; name: string }[] }>(second, 'return JSON.parse(localStorage.getItem("barsmith-hub-v1"));');
      expect(hub.projects.map((p) => [p.id, p.name])).toEqual([[id!, 'PROJECT 1']]);
      await script(second, 'window.__barsmith.openProject(arguments[0]);', id!);
      expect(await script(second, 'const s = window.__barsmith.state; return [s.title, s.fps, document.getElementById("title").value];'))
        .toEqual(['KEPT ACROSS RUNS', 50, 'KEPT ACROSS RUNS']);
    } finally {
      await second.quit();
    }
  });
});

describe('an edit made just before the whole program dies', () => {
  // WebKit commits local storage 500 ms after a transaction's first write;
  // the store's journal in IndexedDB commits at once and is put back at the
  // next start. The kill comes as soon as the journal holds the edit, far
  // inside those 500 ms.
  it('is there when the program starts again', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'barsmith-editor-'));
    try {
      const first = await launchApp({ dir, binary: realBinary });
      await ready(first);
      await script(first, 'document.getElementById("newProject").click();');
      const id = await script<string>(first, 'return window.__barsmith.currentProjectId;');
      await new Promise((r) => setTimeout(r, 1000));
      const { program, helpers } = first.processes();
      await first.run(`
        const [id] = arguments;
        const title = document.getElementById('title');
        title.value = 'EDITED JUST BEFORE';
        title.dispatchEvent(new Event('input', { bubbles: true }));
        const db = await new Promise((resolve, reject) => {
          const open = indexedDB.open('barsmith-journal');
          open.onsuccess = () => resolve(open.result);
          open.onerror = () => reject(open.error);
        });
        const held = () => new Promise((resolve) => {
          const get = db.transaction('writes').objectStore('writes').get('barsmith-proj-' + id);
          get.onsuccess = () => resolve(String(get.result?.value).includes('EDITED JUST BEFORE'));
          get.onerror = () => resolve(false);
        });
        while (!(await held())) await new Promise((r) => setTimeout(r, 2));
      `, id);
      // Everything at once, as a power cut would: no process gets to commit later.
      for (const pid of [program!, ...helpers]) process.kill(pid, 'SIGSTOP');
      for (const pid of [program!, ...helpers]) process.kill(pid, 'SIGKILL');
      await first.quit().catch(() => undefined);

      const second = await launchApp({ dir, binary: realBinary });
      try {
        await ready(second);
        await script(second, 'window.__barsmith.openProject(arguments[0]);', id);
        expect(await script(second, 'return window.__barsmith.state.title;')).toBe('EDITED JUST BEFORE');
      } finally {
        await second.quit();
      }
    } finally {
      try {
        rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (error) {
        console.warn(`could not remove ${dir}: ${String(error)}`);
      }
    }
  });
});

describe('files through the native dialogs', () => {
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp({ binary: realBinary });
    await ready(app);
    await script(app, 'document.getElementById("newProject").click(); document.querySelector("details[data-panel=file]").open = true;');
  });
  afterAll(async () => app?.quit());

  it('"Save project" writes the wrapper where the save dialog was pointed', async () => {
    const folder = mkdtempSync(join(app.dir, 'saved-'));
    await script(app, 'setTimeout(() => document.getElementById("saveProject").click(), 0);');
    const dialog = await waitForDialog();
    xdotool('windowfocus', '--sync', dialog);
    // The name field holds the suggested name: typing the folder in front saves under it.
    xdotool('key', '--clearmodifiers', 'Home');
    xdotool('type', '--delay', '5', `${folder}/`);
    xdotool('key', '--clearmodifiers', 'Return');
    const deadline = Date.now() + 10_000;
    while (readdirSync(folder).length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    expect(readdirSync(folder)).toEqual(['barsmith-project.json']);
    const file = JSON.parse(readFileSync(join(folder, 'barsmith-project.json'), 'utf8'));
    expect(Object.keys(file)).toEqual(['app', 'kind', 'version', 'data']);
    expect(file).toMatchObject({ app: 'barsmith', kind: 'project', version: 1, data: { mode: 'card', project: { outputs: [{ id: 1, name: 'OUTPUT 1' }] } } });
    // The status follows the host's answer, which comes after the file is written.
    await app.driver.wait(async () => (await script(app, 'return document.getElementById("fileStatus").textContent;')) !== '', 10_000);
    expect(await script(app, 'return document.getElementById("fileStatus").textContent;')).toBe('Project saved as barsmith-project.json.');
  });

  it.each([
    ['declined', 'Escape', 'KEEP', ''],
    ['accepted', 'Return', 'FROM FILE', 'Project imported.'],
  ])('asks before an import replaces the project: %s in the native dialog', async (_label, key, title, status) => {
    await script(app, `
      const b = window.__barsmith;
      b.state.title = 'KEEP';
      document.getElementById('fileStatus').textContent = '';
      const text = JSON.stringify({ app: 'barsmith', kind: 'project', version: 1, data: { title: 'FROM FILE' } });
      const picker = document.getElementById('importPicker');
      const files = new DataTransfer();
      files.items.add(new File([text], 'show.json', { type: 'application/json' }));
      picker.files = files.files;
      // The page waits inside the question; the driver must not be asked anything meanwhile.
      setTimeout(() => picker.dispatchEvent(new Event('change')), 0);
    `);
    await answer(key);
    await app.driver.wait(async () => (await script(app, 'return document.getElementById("fileStatus").textContent;')) === status, 10_000);
    await new Promise((r) => setTimeout(r, 300));
    expect(await script(app, 'return [window.__barsmith.state.title, document.getElementById("fileStatus").textContent];')).toEqual([title, status]);
  });

  it('shows every mode', async () => {
    await script(app, 'document.getElementById("tabProject").click();');
    await screenshot(app, 'editor-project');
    await script(app, 'window.__barsmith.activeOutputId = 1; document.getElementById("addScreen").click();');
    await screenshot(app, 'editor-map');
    await script(app, 'window.__barsmith.editingScreenId = 2;');
    expect(await script(app, 'return document.getElementById("bannerText").textContent;')).toBe('OUTPUT 1 · editing S/L');
    await screenshot(app, 'editor-surface-card');
  });
});
