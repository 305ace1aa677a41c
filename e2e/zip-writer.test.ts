import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';
import { writeZip } from '../frontend/export/zip/writeZip';

// The ZIP of per-surface PNGs as the page builds it: canvases encoded by
// Chromium's toBlob, packed by zipFiles in the page, then read back in Node by
// Info-ZIP's unzip.

declare global {
  interface Window {
    zip: typeof import('../frontend/export/zip/index');
  }
}

let session: BrowserSession;
let page: Page;
let dir = '';
const shots = join(import.meta.dirname, 'screenshots');

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
  // Loaded from a string so the test runner does not rewrite the dynamic import.
  await page.evaluate(`import('/export/zip/index.ts').then((m) => { window.zip = m; })`);
  dir = mkdtempSync(join(tmpdir(), 'barsmith-zip-page-'));
});

afterAll(async () => {
  await session?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const entryPaths = ['OUTPUT_1/barsmith_US_64x32.png', 'OUTPUT_1/barsmith_US_2_64x32.png', 'card/barsmith_card_48x48.png'];

it('packs canvas PNGs in the page into an archive unzip extracts byte for byte', async () => {
  const { archive, pngs, type } = await page.evaluate(async (paths) => {
    const toBase64 = (bytes: Uint8Array) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    const colours = ['#00e08a', '#ff0000', '#0000ff'];
    const entries = await Promise.all(paths.map(async (path, i) => {
      const canvas = document.createElement('canvas');
      canvas.width = i === 2 ? 48 : 64;
      canvas.height = i === 2 ? 48 : 32;
      const context = canvas.getContext('2d')!;
      context.fillStyle = colours[i];
      context.fillRect(0, 0, canvas.width, canvas.height);
      const blob = await new Promise<Blob>((done) => canvas.toBlob((b) => done(b!), 'image/png'));
      return { path, blob };
    }));
    const zip = await window.zip.zipFiles(entries, { now: () => new Date(2026, 11, 13, 19, 27, 38) });
    const pngs = await Promise.all(entries.map(async (e) => toBase64(new Uint8Array(await e.blob.arrayBuffer()))));
    return { archive: toBase64(new Uint8Array(await zip.arrayBuffer())), pngs, type: zip.type };
  }, entryPaths);
  expect(errorsOf(page)).toEqual([]);
  expect(type).toBe('application/zip');

  const bytes = Buffer.from(archive, 'base64');
  const file = join(dir, 'barsmiths.zip');
  writeFileSync(file, bytes);
  const test = spawnSync('unzip', ['-t', file], { encoding: 'utf8' });
  expect(test.stdout).toContain('No errors detected');
  expect(test.status).toBe(0);

  // The page's archive is the one Node's writer makes from the same bytes.
  const files = entryPaths.map((path, i) => [path, new Uint8Array(Buffer.from(pngs[i], 'base64'))] as const);
  expect(new Uint8Array(bytes)).toEqual(writeZip(files, { now: () => new Date(2026, 11, 13, 19, 27, 38) }));

  execFileSync('unzip', ['-q', file, '-d', join(dir, 'out')]);
  entryPaths.forEach((path, i) => {
    const extracted = readFileSync(join(dir, 'out', path));
    expect(extracted.equals(Buffer.from(pngs[i], 'base64')), path).toBe(true);
    expect(extracted.subarray(1, 4).toString('latin1')).toBe('PNG');
  });
  mkdirSync(shots, { recursive: true });
  copyFileSync(join(dir, 'out', entryPaths[2]), join(shots, 'zip-extracted-card.png'));
});
