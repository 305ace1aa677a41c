// The frame code as Chromium draws it on a full card: read back from the
// canvas's own pixels, as sent and after the browser's own scaling.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, writeFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { errorsOf, launchChromium, openPage, type BrowserSession } from './browser';
import { readFrameCode } from '../frontend/render/testing/frameCodeReader';

let session: BrowserSession;
let page: Page;

beforeAll(async () => {
  session = await launchChromium();
  page = await openPage(session, '/gallery/blank.html');
});

afterAll(async () => {
  expect(errorsOf(page)).toEqual([]);
  await session?.close();
});

interface Drawn { width: number; height: number; base64: string; png: string }

/** Renders a busy card with the frame code at time t, then draws it scaled to w × h; returns those pixels. */
async function drawCard(t: number, w: number, h: number, sender: number): Promise<Drawn> {
  return page.evaluate(`(async () => {
    const r = await import('/render/index.ts');
    const card = r.makeCard({ width: 1920, height: 1080, fps: 50, duration: 10, showFrameCode: true, showSafe: true,
      showLevels: true, showPixelCheck: true, syncFlash: true, animation: 'perimeter', title: 'RETURN CHECK' });
    const full = document.createElement('canvas');
    full.width = 1920; full.height = 1080;
    r.renderCard(full.getContext('2d'), card, ${t}, { frameCodeSender: ${sender} });
    const out = document.createElement('canvas');
    out.width = ${w}; out.height = ${h};
    const s = out.getContext('2d');
    s.imageSmoothingQuality = 'high';
    s.drawImage(full, 0, 0, ${w}, ${h});
    const bytes = s.getImageData(0, 0, ${w}, ${h}).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { width: ${w}, height: ${h}, base64: btoa(text), png: out.toDataURL('image/png') };
  })()`);
}

describe('frame code in Chromium', () => {
  it.each([
    [0, 1920, 1080, 0],
    [4.98, 1920, 1080, 249],
    [9.98, 1280, 720, 499],
    [1, 480, 270, 50],
  ])('time %f drawn at %i × %i reads frame %i', async (t, w, h, frame) => {
    const drawn = await drawCard(t, w, h, 517);
    if (w === 1920) {
      mkdirSync('test-results', { recursive: true });
      writeFileSync(`test-results/frame-code-${frame}.png`, Buffer.from(drawn.png.split(',')[1]!, 'base64'));
    }
    const reading = readFrameCode({ width: drawn.width, height: drawn.height, data: new Uint8Array(Buffer.from(drawn.base64, 'base64')) });
    expect(reading?.value).toEqual({ frame, sender: 517 });
  });
});
