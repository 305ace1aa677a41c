// The return check in the real program with the stand-in runtime: a 1080p50
// output, its surface's card carrying the frame code, streams; the runtime
// hands it back 3 frames late, dropping 1 frame in 100, scaled to 720p and
// shifted 1 px right; the Return panel must say each.

import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fakeNdiFolder, launchApp, type DesktopApp } from './desktopApp';
import { newSmallProject } from './projects';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitFor<T>(read: () => Promise<T>, done: (value: T) => boolean, what: string, ms = 30_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(value)}`);
    await sleep(200);
  }
}

// Output 1 at 1920 × 1080, 50 fps, one surface filling it with the frame code on, streamed.
const streamCodedOutput = `
  const b = window.__barsmith;
  const output = b.state.project.outputs[0];
  b.state.fps = 50;
  output.width = 1920;
  output.height = 1080;
  Object.assign(output.screens[0], { x: 0, y: 0, w: 1920, h: 1080 });
  output.screens[0].card.showFrameCode = true;
  output.ndi = true;
  b.updateView();
`;

const panelState = `
  const text = (id) => document.getElementById(id).textContent;
  return { hidden: document.getElementById('returnPanel').hidden, figures: text('returnFigures'), status: text('returnStatus'),
    start: text('returnStart'), sources: [...document.getElementById('returnSource').options].map((o) => o.value) };
`;

/** Mean time between the stand-in's last `span` ms of sends, in ms. */
function sendInterval(dir: string, span: number): number {
  const times = readFileSync(join(dir, 'send-times'), 'utf8').trim().split('\n').map((line) => Number(line.split(' ')[1]) / 1e6);
  const last = times.at(-1)!;
  const recent = times.filter((t) => t >= last - span);
  return (recent.at(-1)! - recent[0]!) / (recent.length - 1);
}

interface PanelState { hidden: boolean; figures: string; status: string; start: string; sources: string[] }

describe('the Return panel with the stand-in runtime', () => {
  let app: DesktopApp;
  const dir = mkdtempSync(join(tmpdir(), 'barsmith-return-'));
  beforeAll(async () => {
    if (!existsSync(join(fakeNdiFolder, 'libndi.so.6'))) throw new Error(`stand-in NDI runtime missing in ${fakeNdiFolder}`);
    app = await launchApp({
      dir,
      env: {
        NDILIB_REDIST_FOLDER: fakeNdiFolder,
        BARSMITH_FAKE_NDI_QUIET: '1',
        BARSMITH_FAKE_NDI_TIMES: join(dir, 'send-times'),
        BARSMITH_FAKE_NDI_RETURN_DELAY: '3',
        BARSMITH_FAKE_NDI_RETURN_DROP: '100',
        BARSMITH_FAKE_NDI_RETURN_SIZE: '1280x720',
        BARSMITH_FAKE_NDI_RETURN_SHIFT: '1',
      },
    });
    await app.driver.wait(async () => (await app.driver.executeScript('return window.__barsmith !== undefined')) === true, 15_000);
    await app.driver.executeScript(newSmallProject);
    await app.driver.executeScript(streamCodedOutput);
  });
  afterAll(async () => {
    await app?.quit();
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  });

  it('shows the latency within a frame, the drops, the scale and the shift', async () => {
    const run = <T>(script: string) => app.driver.executeScript<T>(script);
    expect((await run<PanelState>(panelState)).hidden).toBe(false);
    // The panel looks for sources when its list gets the focus.
    const listed = await waitFor(async () => {
      await run('document.getElementById("returnSource").dispatchEvent(new Event("focus"));');
      return run<PanelState>(panelState);
    }, (s) => s.sources.includes('BARSMITH - OUTPUT 1'), 'the output among the sources');
    expect(listed.start).toBe('Start');
    await run(`
      const select = document.getElementById('returnSource');
      select.value = 'BARSMITH - OUTPUT 1';
      select.dispatchEvent(new Event('change'));
      document.getElementById('returnStart').click();
    `);
    const pattern = /^Latency (\d+\.\d) frames \((\d+) ms\) · (\d+) dropped · (\d+) repeated · scaled 1920×1080 → 1280×720 · offset \+1 px x · PSNR \d+\.\d dB$/;
    // Long enough for more than 100 frames to come back, so one was dropped.
    const shown = await waitFor(() => run<PanelState>(panelState), (s) => {
      const m = pattern.exec(s.figures);
      return m !== null && Number(m[3]) >= 1;
    }, 'the figures of a late, scaled, shifted return with a drop', 60_000);

    const m = pattern.exec(shown.figures)!;
    expect(shown.start).toBe('Stop');
    expect(shown.status).toBe('Checking BARSMITH - OUTPUT 1.');
    // The stand-in hands a frame back when the third after it is sent: three
    // of the page's send intervals, which on a busy machine are longer than
    // the 20 ms of 50 fps. The figure must be within one frame of that.
    const expected = 3 * sendInterval(dir, 1000);
    expect(Math.abs(Number(m[2]) - expected)).toBeLessThanOrEqual(20);
    expect(Number(m[1])).toBeCloseTo((Number(m[2]) * 50) / 1000, 0);
    expect(Number(m[4])).toBe(0);
    await run('document.getElementById("returnStart").click();');
    const stopped = await waitFor(() => run<PanelState>(panelState), (s) => s.start === 'Start', 'the check to stop');
    expect(stopped.figures).toBe('');
  }, 150_000);
});
