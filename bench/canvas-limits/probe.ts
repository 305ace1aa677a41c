// Measures the largest 2D canvas that actually draws in Debian's Chromium and
// in WebKitGTK (the real program, through WebKitWebDriver): the largest side
// (at a height of one pixel) and the largest area (at the largest side and as
// a square). "Draws" means a fill reads back at the far corner. The figures
// are what frontend/project/canvasLimits.ts holds; run this after a platform
// upgrade to check them.
import { chromium } from 'playwright-core';
import { launchApp } from '../../e2e-desktop/desktopApp';
import { chromiumArgs } from '../browserPage';

export interface Limits {
  kind: string;
  maxSide: number;
  maxHeightAtMaxSide: number;
  maxSquare: number;
}

// Runs in the page; plain script, no helpers from the bundler.
const probeSource = `
async function probe(kind) {
  const make = (w, h) => {
    if (kind === 'offscreen') return new OffscreenCanvas(w, h);
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    return c;
  };
  const draws = (w, h) => {
    let c;
    try { c = make(w, h); } catch (e) { return false; }
    try {
      if (c.width !== w || c.height !== h) return false;
      const g = c.getContext('2d');
      if (!g) return false;
      g.fillStyle = '#ff0000';
      g.fillRect(0, 0, w, h);
      const far = g.getImageData(w - 1, h - 1, 1, 1).data;
      const near = g.getImageData(0, 0, 1, 1).data;
      return far[0] === 255 && far[3] === 255 && near[0] === 255 && near[3] === 255;
    } catch (e) {
      return false;
    } finally {
      c.width = 0; c.height = 0;
    }
  };
  // Largest n in [lo, hi] with ok(n), given ok(lo).
  const largest = async (lo, hi, ok) => {
    while (lo < hi) {
      const mid = lo + Math.ceil((hi - lo) / 2);
      if (ok(mid)) lo = mid; else hi = mid - 1;
      await new Promise((r) => setTimeout(r, 0));
    }
    return lo;
  };
  const maxSide = await largest(1, 2147483647, (n) => draws(n, 1));
  const maxHeightAtMaxSide = await largest(1, maxSide, (n) => draws(maxSide, n));
  const maxSquare = await largest(1, maxSide, (n) => draws(n, n));
  return { kind, maxSide, maxHeightAtMaxSide, maxSquare };
}
`;

function report(platform: string, limits: Limits[]): void {
  for (const l of limits) {
    const area = l.maxSide * l.maxHeightAtMaxSide;
    console.log(`${platform.padEnd(10)} ${l.kind.padEnd(10)} side ${l.maxSide}  ` +
      `area ${area} (${l.maxSide} × ${l.maxHeightAtMaxSide})  square ${l.maxSquare} × ${l.maxSquare} = ${l.maxSquare ** 2}`);
  }
}

async function chromiumLimits(): Promise<Limits[]> {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
  try {
    const page = await browser.newPage();
    await page.goto('about:blank');
    const out: Limits[] = [];
    for (const kind of ['element', 'offscreen']) {
      out.push(await page.evaluate(`(${probeSource.trim().replace(/^async function probe/, 'async function')})(${JSON.stringify(kind)})`) as Limits);
    }
    return out;
  } finally {
    await browser.close();
  }
}

async function webkitLimits(): Promise<Limits[]> {
  const app = await launchApp({ binary: process.env.BARSMITH_BINARY ?? 'build/barsmith' });
  try {
    await app.driver.manage().setTimeouts({ script: 600_000 });
    const out: Limits[] = [];
    for (const kind of ['element', 'offscreen']) {
      out.push(await app.run<Limits>(`${probeSource}\nreturn await probe(${JSON.stringify(kind)});`));
    }
    return out;
  } finally {
    await app.quit();
  }
}

const which = process.argv[2] ?? 'both';
if (which !== 'webkit') report('Chromium', await chromiumLimits());
if (which !== 'chromium') report('WebKitGTK', await webkitLimits());
