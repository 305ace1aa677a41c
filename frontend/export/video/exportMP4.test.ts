import { describe, expect, it } from 'vitest';
import { getBox, readBoxes } from '../mp4/testing/readBoxes';
import { delayWait, exportMP4 } from './exportMP4';
import { fakePlatform, loggedRequest } from './testing/fakePlatform';

async function boxesOf(blob: Blob) {
  return readBoxes(new Uint8Array(await blob.arrayBuffer()));
}

/** The {count, delta} entries of a track's stts box. */
function stts(boxes: ReturnType<typeof readBoxes>, track: number): [number, number][] {
  const trak = boxes.find((b) => b.type === 'moov')!.children.filter((b) => b.type === 'trak')[track]!;
  const payload = getBox(trak.children, 'mdia/minf/stbl/stts').payload;
  const view = new DataView(payload.buffer, payload.byteOffset, payload.byteLength);
  return Array.from({ length: view.getUint32(4) }, (_, i) => [view.getUint32(8 + i * 8), view.getUint32(12 + i * 8)]);
}

describe('exportMP4 with stand-in encoders', () => {
  it('draws and submits every frame at its time, with key frames every 2 s and bounded queue', async () => {
    const { platform, log } = fakePlatform();
    const progress: number[] = [];
    const result = await exportMP4(loggedRequest(log, { fps: 25, duration: 5 }), (f) => progress.push(f), platform);
    expect(log.draws).toHaveLength(125);
    expect(log.draws[31]).toEqual({ time: 31 / 25, width: 640, height: 360 });
    expect(log.frames[31]).toEqual({ timestamp: 1_240_000, duration: 40_000, keyFrame: false });
    expect(log.frames.flatMap((f, k) => (f.keyFrame ? [k] : []))).toEqual([0, 50, 100]);
    expect(log.maxQueue).toBe(5); // the loop waits until at most 4 are queued before the next frame
    expect(progress).toEqual([...Array.from({ length: 25 }, (_, i) => (i * 5) / 125), 1]);
    expect(result).toMatchObject({ audio: false, audioSkipped: false });
    expect(result.blob.type).toBe('video/mp4');
    expect(stts(await boxesOf(result.blob), 0)).toEqual([[125, 1]]);
  });

  it.each([
    // fps, frames in 10 s, units a second, key frames, frame 150's time
    [29.97, 300, 30000, [0, 60, 120, 180, 240], 5.005],
    [59.94, 599, 60000, [0, 120, 240, 360, 480], 2.5025],
    [23.976, 240, 24000, [0, 48, 96, 144, 192], 6.25625],
  ])('at %d fps draws %i frames at k × 1001 / N s, on a track of %i units a second', async (fps, frames, timescale, keys, t150) => {
    const { platform, log } = fakePlatform();
    const result = await exportMP4(loggedRequest(log, { fps, duration: 10 }), undefined, platform);
    expect(log.draws).toHaveLength(frames);
    expect(log.draws[150]!.time).toBeCloseTo(t150, 12);
    log.draws.forEach((draw, k) => expect(draw.time).toBe((k * 1001) / timescale));
    expect(log.frames.flatMap((f, k) => (f.keyFrame ? [k] : []))).toEqual(keys);
    const boxes = await boxesOf(result.blob);
    expect(stts(boxes, 0)).toEqual([[frames, 1001]]);
    const mdhd = getBox(boxes, 'moov/trak/mdia/mdhd').payload;
    expect(new DataView(mdhd.buffer, mdhd.byteOffset).getUint32(12)).toBe(timescale);
  });

  it('reports progress for a 1 s loop at 60 fps at frames 0, 5 … 55 and then 1', async () => {
    const { platform, log } = fakePlatform();
    const progress: number[] = [];
    await exportMP4(loggedRequest(log, { fps: 60, duration: 1 }), (f) => progress.push(f), platform);
    expect(progress).toEqual([...Array.from({ length: 12 }, (_, i) => (i * 5) / 60), 1]);
    expect(log.frames.filter((f) => f.keyFrame)).toHaveLength(1);
  });

  it('encodes and draws a 1921 × 1081 request at 1920 × 1080', async () => {
    const { platform, log } = fakePlatform();
    await exportMP4(loggedRequest(log, { width: 1921, height: 1081, duration: 0.2 }), undefined, platform);
    expect(log.canvases).toEqual([[1920, 1080]]);
    expect(new Set(log.draws.map((d) => `${d.width}x${d.height}`))).toEqual(new Set(['1920x1080']));
  });

  it('never asks about audio without a beep', async () => {
    const { platform, log } = fakePlatform();
    const result = await exportMP4(loggedRequest(log, { withBeep: false }), undefined, platform);
    expect([log.audioChecks, log.audioEncoders]).toEqual([0, 0]);
    expect(result).toMatchObject({ audio: false, audioSkipped: false });
  });

  it.each([
    ['no audio encoder', { noAudioEncoder: true }],
    ['AAC not supported', { aacSupported: false }],
    ['the check failing', { aacSupported: 'throws' as const }],
  ])('writes a video-only clip with audioSkipped when a beep is wanted and there is %s', async (_, options) => {
    const { platform, log } = fakePlatform(options);
    const result = await exportMP4(loggedRequest(log, { withBeep: true }), undefined, platform);
    expect(result).toMatchObject({ audio: false, audioSkipped: true });
    expect(log.audioEncoders).toBe(0);
    expect((await boxesOf(result.blob)).find((b) => b.type === 'moov')!.children.filter((b) => b.type === 'trak')).toHaveLength(1);
  });

  it('feeds the beep in one-second blocks after the video and stamps AAC chunks from their samples', async () => {
    // The encoder stamps its chunks 20 000 µs apart, as GStreamer's does.
    const { platform, log } = fakePlatform({ audioStep: 20_000 });
    const result = await exportMP4(loggedRequest(log, { fps: 25, duration: 3, withBeep: true }), undefined, platform);
    expect(result).toMatchObject({ audio: true, audioSkipped: false });
    expect(log.audioInputs).toEqual([
      { timestamp: 0, numberOfFrames: 48_000, format: 'f32-planar' },
      { timestamp: 1_000_000, numberOfFrames: 48_000, format: 'f32-planar' },
      // 43 200 samples of track, then silence for an unknown priming of up to 2112 samples, to a whole AAC frame.
      { timestamp: 2_000_000, numberOfFrames: 45_312, format: 'f32-planar' },
    ]);
    // 141 312 samples in 138 chunks of 1024: every chunk is 1024 units of the 48 kHz track.
    expect(stts(await boxesOf(result.blob), 1)).toEqual([[138, 1024]]);
  });

  it.each([[1606, 141_312 - 96_000], [1024, 140_288 - 96_000]])(
    'skips a measured encoder delay of %i samples with an edit list and feeds the beep past it',
    async (delay, lastBlock) => {
      const { platform, log } = fakePlatform({ codecDelay: delay });
      const result = await exportMP4(loggedRequest(log, { fps: 25, duration: 3, withBeep: true }), undefined, platform);
      // The probe's round trip, as an audio-only file without an edit list, then the beep encoder.
      expect(log.audioEncoders).toBe(2);
      expect(log.decodedFiles).toHaveLength(1);
      const probeTraks = getBox(readBoxes(log.decodedFiles[0]!), 'moov').children.filter((b) => b.type === 'trak');
      expect(probeTraks.map((trak) => [trak.children.map((b) => b.type), new TextDecoder().decode(getBox(trak.children, 'mdia/hdlr').payload.subarray(8, 12))])).toEqual([[['tkhd', 'mdia'], 'soun']]);
      expect(result.audioDelayUnknown).toBe(false);
      expect(log.audioInputs.slice(1).map((input) => input.numberOfFrames)).toEqual([48_000, 48_000, lastBlock]);
      const trak = (await boxesOf(result.blob)).find((b) => b.type === 'moov')!.children.filter((b) => b.type === 'trak')[1]!;
      const elst = new DataView(getBox(trak.children, 'edts/elst').payload.slice().buffer);
      // One edit: 2900 ms of the track from media time `delay` at rate 1.
      expect([elst.getUint32(4), elst.getUint32(8), elst.getUint32(12), elst.getUint16(16)]).toEqual([1, 2900, delay, 1]);
    },
  );

  it.each([
    ['there is no file decoder', {}],
    ['the file decoder does not answer in time', { codecDelay: 1606, decodeHangs: true }],
  ])('writes no edit, and says so, where %s', async (_, options) => {
    const { platform, log } = fakePlatform(options);
    const started = performance.now();
    const result = await exportMP4(loggedRequest(log, { fps: 25, duration: 3, withBeep: true }), undefined, platform);
    // A measurement that hangs holds the finished video back by delayWait at most.
    expect(performance.now() - started).toBeLessThan(delayWait + 1500);
    const trak = (await boxesOf(result.blob)).find((b) => b.type === 'moov')!.children.filter((b) => b.type === 'trak')[1]!;
    expect(trak.children.map((b) => b.type)).toEqual(['tkhd', 'mdia']);
    expect(result).toMatchObject({ audio: true, audioDelayUnknown: true });
  });

  it('measures the delay once for the session, beside the first video, and not at all without a beep', async () => {
    const { platform, log } = fakePlatform({ codecDelay: 1606 });
    await exportMP4(loggedRequest(log, { duration: 1 }), undefined, platform);
    expect(log.decodedFiles).toHaveLength(0);
    let drawsAtProbe = -1;
    const decode = platform.decodeAudioFile!;
    platform.decodeAudioFile = (file, rate) => { drawsAtProbe = log.draws.length; return decode(file, rate); };
    for (let i = 0; i < 3; i++) await exportMP4(loggedRequest(log, { duration: 1, withBeep: true }), undefined, platform);
    expect(log.decodedFiles).toHaveLength(1);
    // The probe went through while the first beep clip's frames (25 to 49) were drawn: it does not wait for the video.
    expect(drawsAtProbe).toBeGreaterThanOrEqual(25);
    expect(drawsAtProbe).toBeLessThan(50);
    expect(log.audioEncoders).toBe(1 + 3);
  });

  it('refuses a loop without a whole frame before any encoder is made', async () => {
    const { platform, log } = fakePlatform();
    await expect(exportMP4(loggedRequest(log, { fps: 24, duration: 0.02 }), undefined, platform))
      .rejects.toThrow('A loop of 0.02 s at 24 fps holds no whole frame; nothing to encode.');
    expect(log.videoEncoders).toBe(0);
  });

  it('refuses at once a clip too large to build in memory, and says what to do', async () => {
    const { platform, log } = fakePlatform();
    // 600 s of 2160p60 at 74.6 Mbit/s: about 5.6 GB.
    await expect(exportMP4(loggedRequest(log, { width: 3840, height: 2160, fps: 60, duration: 600 }), undefined, platform))
      .rejects.toThrow('This clip would take about 5599 MB (74.6496 Mbit/s for 600 s), more than can be built in memory here (2147 MB). Export a shorter loop or a smaller size.');
    expect([log.videoEncoders, log.draws.length]).toEqual([0, 0]);
  });

  it.each([
    ['drops a frame', (k: number, t: number) => (k === 9 ? null : t), 'The video encoder returned 9 of 10 frames; the clip would be incomplete.'],
    ['stamps a frame wrongly', (k: number, t: number) => (k === 3 ? t + 1000 : t), 'The video encoder returned frame 4 stamped 121000 µs instead of 120000 µs; the clip would not be frame-exact.'],
  ])('fails when the encoder %s', async (_, videoStamp, message) => {
    const { platform, log } = fakePlatform({ videoStamp });
    await expect(exportMP4(loggedRequest(log, { duration: 0.4 }), undefined, platform)).rejects.toThrow(message);
  });

  it("writes frame-exact times where the encoder truncates its stamps by 1 µs (GStreamer's nanoseconds)", async () => {
    const { platform, log } = fakePlatform({ videoStamp: (k, t) => t - (k % 2) });
    const result = await exportMP4(loggedRequest(log, { fps: 30, duration: 10 }), undefined, platform);
    expect(stts(await boxesOf(result.blob), 0)).toEqual([[300, 1]]);
  });

  it('fails when the writer refuses a chunk inside the output callback', async () => {
    const { platform, log } = fakePlatform({ videoType: (k, type) => (k === 6 ? 'frame' : type) });
    await expect(exportMP4(loggedRequest(log, { duration: 2 }), undefined, platform))
      .rejects.toThrow("addVideoChunkRaw's second argument (type) must be either 'key' or 'delta'.");
    expect(log.draws.length).toBeLessThan(50); // ended at the next frame, not after the whole loop
  });

  it("ends with the encoder's own error at the next frame", async () => {
    const { platform, log } = fakePlatform({ videoErrorAt: 12 });
    await expect(exportMP4(loggedRequest(log, { duration: 4 }), undefined, platform)).rejects.toThrow('the encoder broke');
    expect(log.draws.length).toBeLessThan(30);
  });

  it('fails with the support messages', async () => {
    const none = fakePlatform();
    none.platform.VideoEncoder = undefined;
    await expect(exportMP4(loggedRequest(none.log), undefined, none.platform)).rejects.toThrow('WebCodecs is not supported in this browser. Use Chrome, Edge or Safari 16.4+.');
    const refused = fakePlatform({ videoSupported: false });
    await expect(exportMP4(loggedRequest(refused.log, { width: 7681, height: 4321 }), undefined, refused.platform))
      .rejects.toThrow('H.264 encoding is not supported at 7680×4320@25 on this machine.');
  });
});

describe('cancelling a clip', () => {
  const stop = new Error('Export cancelled.');

  it('stops right after the frame being drawn, closes the encoder, frees the frame canvas and rejects with the reason', async () => {
    const { platform, log } = fakePlatform();
    const controller = new AbortController();
    const request = loggedRequest(log, { fps: 25, duration: 4 });
    const draw = request.draw;
    request.draw = (c, time, w, h) => {
      draw(c, time, w, h);
      if (log.draws.length === 31) controller.abort(stop);
    };
    await expect(exportMP4({ ...request, signal: controller.signal }, undefined, platform)).rejects.toBe(stop);
    expect(log.draws).toHaveLength(31);
    expect(log.frames).toHaveLength(31);
    expect(log.closedEncoders).toBe(1);
    expect(log.frameCanvases).toEqual([{ width: 0, height: 0 }]);
  });

  it('stops the beep between blocks and closes both encoders', async () => {
    const controller = new AbortController();
    const { platform, log } = fakePlatform({ onAudioInput: (index) => { if (index === 1) controller.abort(stop); } });
    await expect(exportMP4({ ...loggedRequest(log, { fps: 25, duration: 3, withBeep: true }), signal: controller.signal }, undefined, platform)).rejects.toBe(stop);
    expect(log.audioInputs).toHaveLength(2);
    expect([log.videoEncoders, log.audioEncoders, log.closedEncoders]).toEqual([1, 1, 2]);
  });

  it('makes no encoder for a request cancelled before it starts', async () => {
    const { platform, log } = fakePlatform();
    const controller = new AbortController();
    controller.abort(stop);
    await expect(exportMP4({ ...loggedRequest(log), signal: controller.signal }, undefined, platform)).rejects.toBe(stop);
    expect([log.videoEncoders, log.draws.length]).toEqual([0, 0]);
  });
});
