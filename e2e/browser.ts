import { chromium, type Browser, type Page } from 'playwright-core';
import { inject } from 'vitest';

// Debian's Chromium, never a downloaded one. The flags keep it off the
// (closed) network and quiet; each launch gets a fresh profile.
const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

export interface BrowserSession {
  browser: Browser;
  close(): Promise<void>;
}

export async function launchChromium(): Promise<BrowserSession> {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    // Playwright refuses --user-data-dir on launch(); it already gives each
    // launch a fresh temporary profile of its own.
    args: chromiumArgs,
  });
  return {
    browser,
    async close() {
      await browser.close();
    },
  };
}

const pageErrors = new WeakMap<Page, Error[]>();

/** Uncaught errors the page has thrown so far. */
export function errorsOf(page: Page): Error[] {
  return pageErrors.get(page) ?? [];
}

/** Opens a page of the dev server (path like "/gallery/") and waits for it to load. */
export async function openPage(session: BrowserSession, path: string, viewport = { width: 1280, height: 800 }): Promise<Page> {
  const page = await session.browser.newPage({ viewport });
  const errors: Error[] = [];
  page.on('pageerror', (error) => errors.push(error));
  pageErrors.set(page, errors);
  await page.goto(new URL(path, inject('baseUrl')).href, { waitUntil: 'load' });
  return page;
}

/**
 * The app has started: its store's journal is read (an asynchronous
 * database, so after the document's load event) and the editor is bound.
 */
export function appStarted(page: Page): Promise<unknown> {
  return page.waitForFunction(() => (window as { __barsmith?: unknown }).__barsmith !== undefined);
}

/** Opens the built app (dist/) in a fresh page with an empty store, once it has started; records every request it makes. */
export async function openApp(session: BrowserSession, viewport = { width: 1440, height: 900 }): Promise<{ page: Page; requests: string[] }> {
  const context = await session.browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  const requests: string[] = [];
  page.on('request', (request) => requests.push(request.url()));
  const errors: Error[] = [];
  page.on('pageerror', (error) => errors.push(error));
  pageErrors.set(page, errors);
  await page.goto(inject('distUrl'), { waitUntil: 'load' });
  await appStarted(page);
  return { page, requests };
}
