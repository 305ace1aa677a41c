// What the user is told once a file has been handed to the save dialog,
// where that dialog opens, and exports cancelled before anything is handed
// over. The test build answers the dialog from a file and notes each
// suggested name and starting folder; the real GTK dialog is driven by
// keyboard where its own behaviour is the point.

import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Key } from 'selenium-webdriver';
import { launchApp, repoRoot, type DesktopApp } from './desktopApp';
import { dialogOpen, waitForDialog, xdotool } from './dialogs';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function removeBestEffort(dir: string): void {
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.warn(`could not remove ${dir}: ${String(error)}`);
  }
}

const lines = (file: string) => (existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n').filter(Boolean) : []);

/**
 * A folder for one program: a home with the user folders the desktop
 * names (XDG user-dirs) and those of `made` created.
 */
function userHome(made: string[]): { dir: string; home: string; env: Record<string, string> } {
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-saving-'));
  const home = join(dir, 'home');
  mkdirSync(home);
  for (const folder of made) mkdirSync(join(home, folder), { recursive: true });
  mkdirSync(join(dir, 'config'), { recursive: true });
  writeFileSync(join(dir, 'config', 'user-dirs.dirs'), [
    'XDG_VIDEOS_DIR="$HOME/Videos"', 'XDG_PICTURES_DIR="$HOME/Pictures"', 'XDG_DOCUMENTS_DIR="$HOME/Documents"', '',
  ].join('\n'));
  return { dir, home, env: { HOME: home, XDG_CONFIG_HOME: join(dir, 'config') } };
}

const ready = (app: DesktopApp) =>
  app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);

/** A new project with a small standalone card, all panels of interest open. */
async function smallProject(app: DesktopApp, card: Record<string, unknown> = {}): Promise<void> {
  await ready(app);
  await app.driver.executeScript(`
    document.getElementById('newProject').click();
    document.querySelector('details[data-panel=file]').open = true;
    Object.assign(window.__barsmith.state, { width: 320, height: 180, fps: 25, duration: 1 }, arguments[0]);
    window.__barsmith.updateView();
  `, card);
}

const text = (app: DesktopApp, id: string) => app.driver.executeScript<string>(`return document.getElementById('${id}').textContent;`);

/** Clicks an export button and waits for the export to end; returns the status. */
async function exportBy(app: DesktopApp, id: string, ms = 60_000): Promise<string> {
  await app.driver.executeScript(`document.getElementById('${id}').click();`);
  await app.driver.wait(async () => (await app.driver.executeScript('return document.getElementById("exportProgress").hidden;')) === true, ms);
  return text(app, 'exportStatus');
}

describe('the status once the save dialog has answered (test dialog)', () => {
  const { dir, home, env } = userHome(['Pictures', 'Documents']);
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp({ dir, env });
    await smallProject(app);
  });
  afterAll(async () => {
    await app?.quit();
    removeBestEffort(dir);
  });
  const answer = (path: string) => writeFileSync(join(dir, 'save-answer'), path);

  it('says the dialog was cancelled, the host\'s error, or the name the file was written under', async () => {
    answer('');
    expect(await exportBy(app, 'exportPng')).toBe('Not saved: the save dialog was cancelled.');
    // No folder a user can write to may be refused as root: sysfs refuses everyone.
    answer('/sys/barsmith-test.png');
    expect(await exportBy(app, 'exportPng')).toBe('Could not save: Permission denied');
    const out = join(dir, 'out');
    mkdirSync(out);
    answer(join(out, 'stage left.png'));
    expect(await exportBy(app, 'exportPng')).toBe('PNG saved as stage left.png.');
    expect(readFileSync(join(out, 'stage left.png')).subarray(1, 4).toString()).toBe('PNG');

    answer('');
    await app.driver.executeScript('document.getElementById("saveProject").click();');
    await app.driver.wait(async () => (await text(app, 'fileStatus')) !== '', 10_000);
    expect(await text(app, 'fileStatus')).toBe('Not saved: the save dialog was cancelled.');

    // The dialog opened in the user's folder for stills until a file was written, then where it was written.
    expect(lines(join(dir, 'save-log'))).toEqual(['barsmith_320x180.png', 'barsmith_320x180.png', 'barsmith_320x180.png', 'barsmith-project.json']);
    expect(lines(join(dir, 'save-folders'))).toEqual([join(home, 'Pictures'), join(home, 'Pictures'), join(home, 'Pictures'), out]);
  });
});

describe('where the real save dialog opens', () => {
  const save = (app: DesktopApp, name: string) => app.driver.executeScript(`
    window.__saved = window.__barsmithHost.invoke('export_blob', new Uint8Array([1, 2, 3]), { headers: { name: arguments[0], reply: 'name' } })
      .then((v) => ({ value: v }), (e) => ({ rejected: String(e) }));
  `, name);

  /** Answers the next dialog with a key and waits until it has closed. */
  async function press(key: string): Promise<void> {
    const dialog = await waitForDialog();
    // No window manager under Xvfb: the dialog gets the keyboard only when focused.
    xdotool('windowfocus', '--sync', dialog);
    xdotool('key', '--clearmodifiers', key);
    for (let tries = 0; tries < 100; tries++) {
      let visible = '';
      try {
        visible = xdotool('search', '--onlyvisible', '--class', 'io.barsmith.Barsmith');
      } catch {
        // none visible
      }
      if (!visible.split('\n').includes(dialog)) return;
      await sleep(100);
    }
    throw new Error('the dialog stayed open');
  }

  it('in the user\'s folder for the kind of file, then in the folder last saved to; in home where that folder is missing', async () => {
    const first = userHome(['Videos']);
    const app = await launchApp({ dir: first.dir, env: first.env, binary: join(repoRoot, 'build', 'barsmith') });
    try {
      await ready(app);
      await save(app, 'clip.mp4');
      await press('Return');
      expect(await app.run('return window.__saved;')).toEqual({ value: 'clip.mp4' });
      await save(app, 'still.png');
      await press('Return');
      expect(await app.run('return window.__saved;')).toEqual({ value: 'still.png' });
      expect(readdirSync(join(first.home, 'Videos')).sort()).toEqual(['clip.mp4', 'still.png']);
    } finally {
      await app.quit();
      removeBestEffort(first.dir);
    }

    const second = userHome([]);
    const fresh = await launchApp({ dir: second.dir, env: second.env, binary: join(repoRoot, 'build', 'barsmith') });
    try {
      await ready(fresh);
      await save(fresh, 'still.png');
      await press('Return');
      expect(await fresh.run('return window.__saved;')).toEqual({ value: 'still.png' });
      expect(readdirSync(second.home)).toEqual(['still.png']);
    } finally {
      await fresh.quit();
      removeBestEffort(second.dir);
    }
  });

  it('asks nothing more once a dialog of a multi-file export is cancelled, and says how many files were saved', async () => {
    const { dir, home, env } = userHome(['Pictures']);
    const app = await launchApp({ dir, env, binary: join(repoRoot, 'build', 'barsmith') });
    try {
      await smallProject(app);
      await app.driver.executeScript(`
        document.getElementById('tabProject').click();
        document.getElementById('addOutput').click();
        document.getElementById('addOutput').click();
        for (const output of window.__barsmith.state.project.outputs) Object.assign(output, { width: 64, height: 36 });
        window.__barsmith.updateView();
        setTimeout(() => document.getElementById('exportOutputsPng').click(), 0);
      `);
      await press('Return');
      await press('Escape');
      await app.driver.wait(async () => (await app.driver.executeScript('return document.getElementById("exportProgress").hidden;')) === true, 10_000);
      expect(await text(app, 'exportStatus')).toBe('Not saved: the save dialog was cancelled. 1 of 3 output PNGs saved.');
      await sleep(500);
      expect(dialogOpen()).toBe(false);
      expect(readdirSync(join(home, 'Pictures'))).toEqual(['outputmap_OUTPUT_1_64x36.png']);
    } finally {
      await app.quit();
      removeBestEffort(dir);
    }
  });
});

describe('Cancel beside the progress bar', () => {
  const { dir, env } = userHome(['Pictures', 'Videos']);
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp({ dir, env });
    await smallProject(app, { width: 1280, height: 720, duration: 8 });
  });
  afterAll(async () => {
    await app?.quit();
    removeBestEffort(dir);
  });

  const progressed = () => app.driver.wait(async () => (await app.driver.executeScript<number>('return document.getElementById("exportProgress").value;')) > 0, 60_000);
  const ended = () => app.driver.wait(async () => (await app.driver.executeScript('return document.getElementById("exportProgress").hidden;')) === true, 10_000);

  it.each([
    ['the button', () => app.driver.executeScript('document.getElementById("exportCancel").click();')],
    ['Esc, the Cancel button having the focus once the export started', async () => {
      expect(await app.driver.executeScript('return document.activeElement.id;')).toBe('exportCancel');
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    }],
  ])('stops an MP4 through %s: nothing handed over, and the next export works', async (_how, cancel) => {
    writeFileSync(join(dir, 'save-answer'), join(dir, 'next.png'));
    const asked = lines(join(dir, 'save-log')).length;
    await app.driver.findElement({ id: 'exportMp4' }).click();
    await progressed();
    expect(await app.driver.executeScript('return document.getElementById("exportCancel").hidden;')).toBe(false);
    await cancel();
    await ended();
    expect(await text(app, 'exportStatus')).toBe('Export cancelled.');
    expect(await app.driver.executeScript('return [document.getElementById("exportCancel").hidden, document.getElementById("exportMp4").disabled];')).toEqual([true, false]);
    expect(lines(join(dir, 'save-log'))).toHaveLength(asked);
    expect(await exportBy(app, 'exportPng')).toBe('PNG saved as next.png.');
  });

  it('stops the archive of cards between two cards', async () => {
    await app.driver.executeScript(`
      const b = window.__barsmith;
      document.getElementById('tabProject').click();
      b.activeOutputId = 1;
      for (let i = 0; i < 8; i++) document.getElementById('addScreen').click();
      for (const screen of b.state.project.outputs[0].screens) Object.assign(screen, { w: 3840, h: 2160 });
      b.activeOutputId = null;
    `);
    const asked = lines(join(dir, 'save-log')).length;
    await app.driver.executeScript('document.getElementById("exportAllCardsZip").click();');
    await progressed();
    await app.driver.executeScript('document.getElementById("exportCancel").click();');
    await ended();
    expect(await app.driver.executeScript<number>('return document.getElementById("exportProgress").value;')).toBeLessThan(1);
    expect(await text(app, 'exportStatus')).toBe('Export cancelled.');
    expect(lines(join(dir, 'save-log'))).toHaveLength(asked);
  });
});
