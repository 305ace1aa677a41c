// The normal build's save dialog: the real GTK file chooser, answered by
// keyboard through xdotool.

import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, repoRoot, type DesktopApp } from './desktopApp';
import { waitForDialog, xdotool } from './dialogs';

describe('native save dialog', () => {
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp({ binary: join(repoRoot, 'build', 'barsmith') });
  });
  afterAll(async () => app?.quit());

  it.each([
    ['saves under the suggested name in the typed folder', true, false],
    ['cancels on Escape', false, false],
    ['replaces an existing file once the replacement is confirmed', true, true],
  ])('%s', async (_label, accept, existing) => {
    // The name field holds the suggested name: typing the folder in front of it
    // saves under that name.
    const folder = mkdtempSync(join(app.dir, 'saved-'));
    const target = join(folder, 'suggested.bin');
    if (existing) writeFileSync(target, 'older and longer content '.repeat(5000));
    await app.driver.executeScript(`
      const bytes = new Uint8Array(70000).map((_, i) => (i * 13) & 255);
      window.__saved = window.__barsmithHost.invoke('export_blob', bytes, { headers: { name: 'suggested.bin' } })
        .then((v) => ({ value: v }), (e) => ({ rejected: String(e) }));
    `);
    const dialog = await waitForDialog();
    // No window manager under Xvfb: the dialog gets the keyboard only when focused.
    xdotool('windowfocus', '--sync', dialog);
    if (accept) {
      xdotool('key', '--clearmodifiers', 'Home');
      xdotool('type', '--delay', '5', `${folder}/`);
      xdotool('key', '--clearmodifiers', 'Return');
      if (existing) {
        const question = await waitForDialog([dialog]);
        xdotool('windowfocus', '--sync', question);
        xdotool('key', '--clearmodifiers', 'Return');
      }
    } else {
      xdotool('key', '--clearmodifiers', 'Escape');
    }
    const reply = await app.run<unknown>('return window.__saved;');
    expect(reply).toEqual({ value: accept });
    expect(readdirSync(folder)).toEqual(accept ? ['suggested.bin'] : []);
    if (accept) {
      const written = readFileSync(target);
      expect(written.length).toBe(70000);
      expect(written.every((b, i) => b === ((i * 13) & 255))).toBe(true);
    }
  });
});

describe('page confirm and alert', () => {
  let app: DesktopApp;
  beforeAll(async () => {
    app = await launchApp({ binary: join(repoRoot, 'build', 'barsmith') });
  });
  afterAll(async () => app?.quit());

  it.each([
    ['confirm', 'Return', true],
    ['confirm', 'Escape', false],
    ['alert', 'Return', undefined],
  ])('%s answered with %s → %s, through a native dialog', async (kind, key, expected) => {
    await app.driver.executeScript(`
      window.__answer = 'pending';
      setTimeout(() => { window.__answer = window[arguments[0]]('Replace the open project?'); }, 0);
    `, kind);
    // The page is blocked inside the call until the user answers; the host's
    // event loop is not (the driver is left alone meanwhile: it would answer
    // the prompt itself).
    const dialog = await waitForDialog();
    xdotool('windowfocus', '--sync', dialog);
    xdotool('key', '--clearmodifiers', key);
    await app.driver.wait(async () => (await app.driver.executeScript('return window.__answer;')) !== 'pending', 10_000);
    expect(await app.driver.executeScript('return window.__answer;')).toBe(expected ?? null);
  });
});
