import { createHash } from 'node:crypto';
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { makeBeep } from './beep';
import { exportMP4 } from './exportMP4';
import { fakePlatform, loggedRequest } from './testing/fakePlatform';

// Whole frame rates come out as they did before fractional rates existed:
// the same draw times, frame stamps, key frames, beep and file bytes. The
// digests were taken from the pipeline of that time with the same requests
// and stand-in encoders.
const before: Record<string, string> = {
  '24/3/true': 'f852472ddf099d6def58e57c5dd925c33f0b5f9d4309c943c276dd98e2aa70f7',
  '24/4.4/false': '3aa19eda5e4229421b6edd2dc9ce2e64b26ca1caf602fa8fc9efe40e84f780cd',
  '25/3/true': 'e5a81ed7f3f6241a3616b5b76e6a6d0845891145c9bf8d4715805a87a92b64a0',
  '25/4.4/false': '369a206498c7040d5028e8fcae2d3383c6b7aca3f0d822a905e52056d18b6c3f',
  '30/3/true': '0cdc20b2e739f95f9aafc1a04eaa1578418e5a25385af41b216788c045f90ef8',
  '30/4.4/false': '37a7c555437841cb8cc68b32abfa3b52d3e3ef626cfc8edece7febaa188ef97b',
  '50/3/true': '798e50708144ba4cc25f08c5103a759958ff511f4bd33c2ee48cefcaef32ab25',
  '50/4.4/false': '764f21c4fc7996d62d4a4c9f95f68a096385fac58931e4547e6bf529c20ee1bb',
  '60/3/true': '1035f1033cf6b74fb864963931c212876e137e72fc36f7b2461da85605a3c162',
  '60/4.4/false': 'e2fdf879309b8399d0827ce4e6d844dfab9a7c140ba1a876f8cccc7b622a39ee',
};

beforeAll(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-01-01T00:00:00Z'));
});
afterAll(() => {
  vi.useRealTimers();
});

async function digest(fps: number, duration: number, withBeep: boolean): Promise<string> {
  const { platform, log } = fakePlatform(withBeep ? { codecDelay: 1600 } : {});
  const result = await exportMP4(loggedRequest(log, { fps, duration, withBeep }), undefined, platform);
  const hash = createHash('sha256');
  hash.update(new Uint8Array(await result.blob.arrayBuffer()));
  hash.update(JSON.stringify([log.draws, log.frames, log.audioInputs]));
  hash.update(new Uint8Array(makeBeep(fps, duration).buffer));
  return hash.digest('hex');
}

const cases = [24, 25, 30, 50, 60].flatMap((fps) => [[fps, 3, true], [fps, 4.4, false]] as const);

it.each(cases)('%i fps, %d s, beep %s: the clip of before, byte for byte', async (fps, duration, withBeep) => {
  expect(await digest(fps, duration, withBeep)).toBe(before[`${fps}/${duration}/${withBeep}`]);
});
