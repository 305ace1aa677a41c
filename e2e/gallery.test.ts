import { afterAll, beforeAll, expect, it } from 'vitest';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';

// The gallery page draws a fixed set of cards; this test checks it draws
// them all without errors and saves screenshots (the whole page and every
// card at full size) under e2e/screenshots/ for people to look at.

const shots = join(import.meta.dirname, 'screenshots');
let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  mkdirSync(shots, { recursive: true });
  session = await launchChromium();
  page = await openPage(session, '/gallery/', { width: 1280, height: 900 });
  await page.waitForSelector('body[data-ready]', { timeout: 60_000 });
});

afterAll(async () => {
  await session.close();
});

it('draws every card of the gallery at its full size', async () => {
  expect(await page.getAttribute('body', 'data-ready')).toBe('true');
  expect(errorsOf(page)).toEqual([]);
  const cards = await page.evaluate(() => Array.from(document.querySelectorAll('canvas'), (c) => {
    // A card that drew nothing would be one flat colour.
    const ctx = c.getContext('2d')!;
    const { data } = ctx.getImageData(0, 0, c.width, c.height);
    const colours = new Set<number>();
    for (let i = 0; i < data.length && colours.size < 8; i += 4 * 97) colours.add((data[i]! << 16) | (data[i + 1]! << 8) | data[i + 2]!);
    return { name: c.dataset.name, size: [c.width, c.height], colours: colours.size, png: c.toDataURL('image/png') };
  }));
  expect(cards.map((c) => [c.name, ...c.size])).toEqual([
    ['Default card', 1920, 1080],
    ['SMPTE 75% bars', 1920, 1080],
    ['EBU 100% bars', 1920, 1080],
    ['LED panel map', 1920, 1024],
    ['Every element on', 3840, 2160],
    ['Portrait', 1080, 1920],
    ['Text and logo overlays', 1920, 1080],
    ['Swipe', 1920, 1080],
    ['Vertical sweep', 1920, 1080],
    ['Bouncing box', 1920, 1080],
    ['Perimeter runner', 1920, 1080],
  ]);
  for (const card of cards) {
    expect(card.colours, card.name).toBeGreaterThan(2);
    const file = `gallery-${card.name!.toLowerCase().replace(/[^a-z0-9]+/g, '-')}.png`;
    writeFileSync(join(shots, file), Buffer.from(card.png.split(',')[1]!, 'base64'));
  }
  await page.screenshot({ path: join(shots, 'gallery.png'), fullPage: true });
});
