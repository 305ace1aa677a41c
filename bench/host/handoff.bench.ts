// Times the hand-off of one 1920 × 1080 × 4 `ndi_frame` request to the host's
// scheme, the way the frame worker sends it, and variants of it: the body as
// ArrayBuffer, Uint8Array view or through XMLHttpRequest, sent from the page
// or from a worker, one at a time and two in flight; and bodies of 1 and 4 MB
// (refused as short frames) to show how the time grows with the size. Rounds
// interleave the variants so that load from elsewhere spreads over all of
// them. (A Blob body is left out: the web view never answered one to this
// scheme. A ReadableStream body is refused: "ReadableStream uploading is not
// supported".)
//
// BARSMITH_HANDOFF_ROUNDS  rounds (default 3), each 10 calls per variant

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fakeNdiFolder, launchApp, repoRoot } from '../../e2e-desktop/desktopApp';

const rounds = Number(process.env.BARSMITH_HANDOFF_ROUNDS ?? 3);
const binary = process.env.BARSMITH_BINARY ?? join(repoRoot, 'build', 'barsmith');

// Runs in the page and in a worker alike: `send(kind)` makes one call.
const sender = `
  const endpoint = 'barsmith://app/__invoke/';
  const frame = new Uint8Array(1920 * 1080 * 4).map((_, i) => i & 255);
  const headers = () => ({ 'Barsmith-Payload': 'raw', 'Barsmith-Length': String(frame.byteLength), 'Barsmith-Headers': encodeURIComponent(JSON.stringify({ id: 'out-1' })) });
  async function viaFetch(body) {
    const response = await fetch(endpoint + 'ndi_frame', { method: 'POST', body, headers: headers(), cache: 'no-store' });
    const text = await response.text();
    if (!response.ok) throw new Error(text);
  }
  function viaXhr(body) {
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open('POST', endpoint + 'ndi_frame');
      for (const [k, v] of Object.entries(headers())) xhr.setRequestHeader(k, v);
      xhr.onload = () => (xhr.status === 200 ? resolve() : reject(new Error(xhr.responseText)));
      xhr.onerror = () => reject(new Error('xhr failed'));
      xhr.send(body);
    });
  }
  async function sized(bytes) {
    // Refused as a short frame, but the body makes the whole trip.
    const response = await fetch(endpoint + 'ndi_frame', { method: 'POST', body: frame.subarray(0, bytes), headers: headers(), cache: 'no-store' });
    await response.text();
  }
  async function tiny() {
    const response = await fetch(endpoint + 'ndi_status', { method: 'POST', body: '{}', headers: { 'Barsmith-Payload': 'json' }, cache: 'no-store' });
    await response.text();
  }
  const kinds = {
    'fetch ArrayBuffer': () => viaFetch(frame.buffer),
    'fetch Uint8Array': () => viaFetch(frame),
    'XHR ArrayBuffer': () => viaXhr(frame.buffer),
    'tiny ndi_status': () => tiny(),
    'fetch 1 MB (refused)': () => sized(1 << 20),
    'fetch 4 MB (refused)': () => sized(4 << 20),
  };
  async function timeKind(kind, calls, inFlight) {
    const times = [];
    const one = async () => { const t = performance.now(); await kinds[kind](); times.push(performance.now() - t); };
    const t0 = performance.now();
    for (let i = 0; i < calls; i += inFlight) await Promise.all(Array.from({ length: Math.min(inFlight, calls - i) }, one));
    return { times, wall: performance.now() - t0 };
  }
`;

const app = await launchApp({ binary, env: { NDILIB_REDIST_FOLDER: fakeNdiFolder, BARSMITH_FAKE_NDI_QUIET: '1' } });
try {
  await app.driver.wait(async () => (await app.driver.executeScript('return document.readyState')) === 'complete', 15_000);
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const result = await app.run<Record<string, { times: number[]; wall: number }[]> | { rejected: string }>(`
    const rounds = arguments[0];
    const senderText = arguments[1];
    ${sender}
    const host = window.__barsmithHost;
    await host.invoke('ndi_status', {});
    await host.invoke('ndi_start', { id: 'out-1', name: 'BARSMITH - BENCH', width: 1920, height: 1080, fpsN: 30, fpsD: 1 });
    window.__timeKind = timeKind; window.__kinds = kinds;
    const worker = new Worker(URL.createObjectURL(new Blob([senderText + \`
      onmessage = async (e) => { try { postMessage(await timeKind(e.data.kind, e.data.calls, e.data.inFlight)); } catch (error) { postMessage({ error: String(error) }); } };
    \`], { type: 'text/javascript' })));
    const inWorker = (kind, calls, inFlight) => new Promise((resolve, reject) => {
      worker.onmessage = (e) => (e.data.error ? reject(new Error(e.data.error)) : resolve(e.data));
      worker.postMessage({ kind, calls, inFlight });
    });
    const out = {};
    const add = (label, r) => { (out[label] ??= []).push(r); };
    for (const kind of Object.keys(window.__kinds)) { await window.__timeKind(kind, 2, 1); await inWorker(kind, 2, 1); }
    for (let round = 0; round < rounds; round++) {
      for (const kind of Object.keys(window.__kinds)) {
        add('page   ' + kind, await window.__timeKind(kind, 10, 1));
        add('worker ' + kind, await inWorker(kind, 10, 1));
      }
      add('worker fetch ArrayBuffer, 2 in flight', await inWorker('fetch ArrayBuffer', 10, 2));
      add('page   fetch ArrayBuffer, 2 in flight', await window.__timeKind('fetch ArrayBuffer', 10, 2));
    }
    worker.terminate();
    return out;
  `, rounds, sender);
  if ('rejected' in result) throw new Error(String(result.rejected));
  const median = (v: number[]) => { const s = [...v].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m]! : (s[m - 1]! + s[m]!) / 2; };
  const load = execFileSync('uptime', { encoding: 'utf8' }).trim().replace(/^.*load/, 'load');
  console.log(`ndi_frame 1920×1080×4 hand-off in the real host (${load})`);
  const width = Math.max(...Object.keys(result).map((k) => k.length));
  console.log(`${'variant'.padEnd(width)}  median ms/call   p90 ms   calls/s (wall)`);
  for (const [label, runs] of Object.entries(result).sort(([a], [b]) => a.localeCompare(b))) {
    const times = runs.flatMap((r) => r.times);
    const sorted = [...times].sort((a, b) => a - b);
    const wall = runs.reduce((a, r) => a + r.wall, 0);
    console.log(`${label.padEnd(width)}  ${median(times).toFixed(1).padStart(14)}  ${sorted[Math.floor(sorted.length * 0.9)]!.toFixed(1).padStart(7)}  ${((times.length * 1000) / wall).toFixed(1).padStart(15)}`);
  }
} finally {
  await app.quit();
}
