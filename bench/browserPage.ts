// Shared set-up of the browser benchmarks: a Vite dev server without a file
// watcher (files changing mid-run must not reload the page under the clock),
// Debian's Chromium with the flags that keep it off the network, and a blank
// page of the dev server to load modules into.
import { createServer } from 'vite';
import { chromium, type Browser, type Page } from 'playwright-core';

export const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

/** Runs `body` with a blank dev-server page open; closes browser and server afterwards. */
export async function withBenchPage<T>(body: (page: Page, browser: Browser) => Promise<T>): Promise<T> {
  const server = await createServer({
    configFile: 'vite.config.ts',
    server: { port: 0, host: '127.0.0.1', watch: null, hmr: false },
    logLevel: 'error',
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('dev server has no port');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${address.port}/gallery/blank.html`, { waitUntil: 'load' });
    return await body(page, browser);
  } finally {
    await browser.close();
    await server.close();
  }
}
