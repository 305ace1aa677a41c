import { describe, expect, it } from 'vitest';
import { makeExportJobs } from '../jobs/jobs';
import { fakeDeps, projectState } from '../jobs/testing';
import { exportMOV, type MovPlatform, type MovResult } from './exportMOV';
import type { EncoderOpenArgs } from '../../host';
import type { EncoderHost } from './hostCodecs';

interface Session {
  args: EncoderOpenArgs;
  frames: { index: number; key: boolean }[];
  audio: number[];
  finished: boolean;
  saved: string[];
  closed: boolean;
}

/** A host that takes each input on a later turn and writes its file at the finish. */
function fakeMovPlatform(options: { openFails?: string; saveAs?: string | false } = {}) {
  const sessions: Session[] = [];
  let waiting = 0;
  let mostWaiting = 0;
  const of = (id: string) => sessions[Number(id.slice(4)) - 1]!;
  const host: EncoderHost = {
    async open(args) {
      if (options.openFails) throw new Error(options.openFails);
      sessions.push({ args, frames: [], audio: [], finished: false, saved: [], closed: false });
      return { id: `enc-${sessions.length}`, description: new Uint8Array(0), priming: 0 };
    },
    input(id, bytes, index, key, _mustTake, track) {
      const session = of(id);
      if (track === 'audio') session.audio.push((bytes as Float32Array).length);
      else session.frames.push({ index, key });
      waiting++;
      mostWaiting = Math.max(mostWaiting, waiting);
      return new Promise((resolve) => setTimeout(() => { waiting--; resolve([]); }, 0));
    },
    flush: async () => [],
    async close(id) { of(id).closed = true; },
  };
  const platform: MovPlatform = {
    host,
    async finish(id) { of(id).finished = true; return 12_345_678; },
    async save(id, name) { of(id).saved.push(name); return options.saveAs ?? name; },
    createCanvas(width, height) {
      const context = { getImageData: () => ({ data: new Uint8ClampedArray(width * height * 4) }) };
      return { canvas: { width, height } as unknown as CanvasImageSource, context: context as unknown as CanvasRenderingContext2D };
    },
    yieldToEventLoop: () => new Promise((resolve) => setTimeout(resolve, 0)),
  };
  return { platform, sessions, mostWaiting: () => mostWaiting };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 10));

function request(fields: Partial<{ width: number; height: number; fps: number; duration: number; withBeep: boolean }> = {}) {
  const times: number[] = [];
  return { times, request: { width: 64, height: 32, fps: 25, duration: 2, withBeep: false, draw: (_c: unknown, t: number) => { times.push(t); }, ...fields } };
}

describe('exportMOV', () => {
  it.each([['hap'], ['hap_q'], ['prores_hq']] as const)('%s: every frame drawn at k / fps and handed over as a key frame, at the exact rate', async (format) => {
    const { platform, sessions, mostWaiting } = fakeMovPlatform();
    const { times, request: clip } = request({ fps: 29.97, duration: 1 });
    const result = await exportMOV(clip, format, undefined, platform);
    expect(sessions[0]!.args).toEqual({ kind: format, width: 64, height: 32, fpsN: 30000, fpsD: 1001, audio: false, bitrate: 0 });
    expect(sessions[0]!.frames).toEqual(Array.from({ length: 30 }, (_, index) => ({ index, key: true })));
    expect(times[29]).toBeCloseTo((29 * 1001) / 30000, 9);
    expect(mostWaiting()).toBeLessThanOrEqual(5);
    expect(sessions[0]!.finished).toBe(true);
    expect(result.blob.size).toBe(12_345_678);
    // The host keeps the file until it is saved, then the session ends.
    expect(sessions[0]!.closed).toBe(false);
    expect(await result.blob.save('clip.mov')).toEqual({ kind: 'saved', name: 'clip.mov' });
    await settled();
    expect(sessions[0]!.closed).toBe(true);
  });

  it('puts the beep in as it is, one-second blocks from sample 0', async () => {
    const { platform, sessions } = fakeMovPlatform();
    const result = await exportMOV(request({ duration: 3, withBeep: true }).request, 'prores_hq', undefined, platform);
    expect(result).toMatchObject({ audio: true, audioSkipped: false });
    expect(sessions[0]!.args.audio).toBe(true);
    expect(sessions[0]!.audio).toEqual([48_000, 48_000, 43_200]);
  });

  it('fails with the host\'s words and leaves nothing behind', async () => {
    const { platform, sessions } = fakeMovPlatform({ openFails: 'HAP needs a width and height that are multiples of 4; 66 × 32 is not.' });
    await expect(exportMOV(request({ width: 66 }).request, 'hap', undefined, platform)).rejects.toThrow('HAP needs a width and height that are multiples of 4; 66 × 32 is not.');
    expect(sessions).toHaveLength(0);
  });

  it('a cancelled save dialog is said so, and the session ends', async () => {
    const { platform, sessions } = fakeMovPlatform({ saveAs: false });
    const result = await exportMOV(request().request, 'hap', undefined, platform);
    expect(await result.blob.save('x.mov')).toEqual({ kind: 'cancelled' });
    await settled();
    expect(sessions[0]!.closed).toBe(true);
  });
});

describe('the jobs with a QuickTime format chosen', () => {
  it('names the clip .mov, speaks of MOV and never asks the MP4 encoder', async () => {
    const state = projectState([], { width: 1920, height: 1080, fps: 25, duration: 10, syncFlash: false });
    const { deps, sink, rec } = fakeDeps(state, { exportMP4: () => { throw new Error('the MP4 encoder was asked'); } });
    const file = { size: 3_200_000, type: 'video/quicktime', save: async () => ({ kind: 'saved' as const }) };
    const asked: string[] = [];
    deps.clipFormat = () => 'prores_hq';
    deps.exportMOV = async (_request, format): Promise<MovResult> => { asked.push(format); return { blob: file, audio: false, audioSkipped: false }; };
    await makeExportJobs(deps, sink).exportMp4();
    expect(asked).toEqual(['prores_hq']);
    expect(rec.saved).toEqual([['barsmith_1920x1080_25fps_10s.mov', 3_200_000]]);
    expect(rec.statuses.at(-1)).toBe('MOV saved (3.2 MB).');
  });
});
