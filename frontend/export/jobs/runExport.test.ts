import { describe, expect, it } from 'vitest';
import { makeExportJobs } from './jobs';
import { cancelExport, exportState, runExport, type ExportPanelParts } from './runExport';
import { fakeDeps, projectState, surface } from './testing';
import type { Mp4Result } from '../video/index';

function panel(): ExportPanelParts & { status: { textContent: string | null }; cancel: { hidden: boolean } } {
  return {
    buttons: Array.from({ length: 11 }, () => ({ disabled: false })),
    progress: { value: 0.7, hidden: true },
    status: { textContent: 'previous' },
    cancel: { hidden: true },
  };
}

/** An encoder that runs until its request is cancelled. */
const endlessEncoder = (request: { signal?: AbortSignal }): Promise<Mp4Result> =>
  new Promise((_, reject) => request.signal!.addEventListener('abort', () => reject(request.signal!.reason)));

/** An encoder that finishes only when told to. */
function heldEncoder() {
  const calls: ((outcome: Error | null) => void)[] = [];
  const exportMP4 = (): Promise<Mp4Result> => new Promise((resolve, reject) => {
    calls.push((outcome) => (outcome ? reject(outcome) : resolve({ blob: new Blob([new Uint8Array(100_000)]), audio: false, audioSkipped: false })));
  });
  return { calls, exportMP4 };
}

describe('runExport', () => {
  it('drops a second click while a clip encodes and gives everything back after a failure', async () => {
    const parts = panel();
    const encoder = heldEncoder();
    const { deps, sink, rec } = fakeDeps(projectState([]), { exportMP4: encoder.exportMP4 });
    const jobs = makeExportJobs(deps, sink);

    const first = runExport(parts, jobs.exportMp4);
    expect(exportState.exporting).toBe(true);
    expect(parts.buttons.every((b) => b.disabled)).toBe(true);
    expect(parts.progress).toEqual({ value: 0, hidden: false });

    await runExport(parts, jobs.exportMp4); // dropped at once, not queued
    await runExport(parts, jobs.exportPng);
    expect(encoder.calls).toHaveLength(1);
    expect(rec.saved).toEqual([]);

    encoder.calls[0]!(new Error('H.264 encoding is not supported at 1920×1080@25 on this machine.'));
    await first;
    expect(parts.status.textContent).toBe('Export failed: H.264 encoding is not supported at 1920×1080@25 on this machine.');
    expect(exportState.exporting).toBe(false);
    expect(parts.buttons.some((b) => b.disabled)).toBe(false);
    expect(parts.progress.hidden).toBe(true);

    // The next click runs again.
    const again = runExport(parts, jobs.exportMp4);
    expect(encoder.calls).toHaveLength(2);
    encoder.calls[1]!(null);
    await again;
    expect(rec.statuses.at(-1)).toBe('MP4 saved (0.1 MB).');
    expect(rec.saved).toEqual([['barsmith_1920x1080_25fps_10s.mp4', 100_000]]);
  });

  it('leaves the previous status until a still replaces it, and ends a normal "nothing to do" quietly', async () => {
    const parts = panel();
    let seen = '';
    await runExport(parts, async () => { seen = parts.status.textContent ?? ''; });
    expect(seen).toBe('previous');
    expect([exportState.exporting, parts.progress.hidden]).toEqual([false, true]);
  });

  it('reports a failure that is not an Error by its text', async () => {
    const parts = panel();
    await runExport(parts, () => Promise.reject('no PNG'));
    expect(parts.status.textContent).toBe('Export failed: no PNG');
  });
});

describe('Cancel', () => {
  it('stops a clip: "Export cancelled.", nothing handed over, the panel back as before, and the next export works', async () => {
    const parts = panel();
    const { deps, sink, rec } = fakeDeps(projectState([]), { exportMP4: endlessEncoder });
    const jobs = makeExportJobs(deps, sink);
    expect(cancelExport()).toBe(false);

    const running = runExport(parts, jobs.exportMp4);
    expect(parts.cancel.hidden).toBe(false);
    expect(cancelExport()).toBe(true);
    await running;
    expect(parts.status.textContent).toBe('Export cancelled.');
    expect(rec.saved).toEqual([]);
    expect([exportState.exporting, parts.progress.hidden, parts.cancel.hidden, parts.buttons.some((b) => b.disabled)]).toEqual([false, true, true, false]);
    expect(cancelExport()).toBe(false);

    await runExport(parts, jobs.exportPng);
    expect(rec.statuses.at(-1)).toBe('PNG saved.');
    expect(rec.saved.map(([name]) => name)).toEqual(['barsmith_1920x1080.png']);
  });

  it('stops an archive between two cards: no archive is built or handed over', async () => {
    const parts = panel();
    const state = projectState([{ id: 1, name: 'A', width: 64, height: 36, screens: [surface(1, 'L', 32, 18), surface(2, 'R', 32, 18)] }]);
    const { deps, sink, rec } = fakeDeps(state);
    let zipped = false;
    deps.zipFiles = async () => { zipped = true; return new Blob([]); };
    const running = runExport(parts, makeExportJobs(deps, sink).exportAllCardsZip);
    cancelExport();
    await running;
    expect(rec.pngs).toHaveLength(1);
    expect([zipped, rec.saved, parts.status.textContent]).toEqual([false, [], 'Export cancelled.']);
  });
});
