import { describe, expect, it } from 'vitest';
import { findBox, getBox, hex, readBoxes } from '../mp4/testing/readBoxes';
import { exportMP4 } from './exportMP4';
import type { EncoderChunk, EncoderOpenArgs } from '../../host';
import { frameRateOf } from '../../render/index';
import { hostSupportsVideo, type EncoderHost } from './hostCodecs';
import { hostPlatform } from './hostPlatform';
import type { CodecPlatform } from './platform';

const avcRecord = new Uint8Array([1, 0x64, 0, 0x28, 0xff, 0xe1, 0, 4, 0x67, 0x64, 0, 0x28, 1, 0, 4, 0x68, 0xee, 0x3c, 0x80]);

interface FakeHostOptions {
  /** Shared slots: an input beyond them is refused until an answer comes (none: every input is taken). */
  slots?: number;
  /** Frames the encoder holds back before giving the first out, as libx264's lookahead does. */
  holdBack?: number;
  openFails?: string;
  inputFailsAt?: number;
  flushFails?: string;
}

interface Session {
  args: EncoderOpenArgs;
  /** AAC: samples taken and chunks given out. */
  samples: number;
  chunks: number;
  held: number[];
  inputs: { index: number; key: boolean; bytes: number }[];
  closed: boolean;
}

function aacChunks(session: Session, upTo: number): EncoderChunk[] {
  const out: EncoderChunk[] = [];
  for (; session.chunks < upTo; session.chunks++) out.push({ key: true, index: 0, data: new Uint8Array([0x21, session.chunks & 0xff]) });
  return out;
}

/** A host whose encoder answers each input on a later turn, holding a few frames back. */
function fakeHost(options: FakeHostOptions = {}) {
  const sessions: Session[] = [];
  let inFlight = 0;
  let maxInFlight = 0;
  const chunk = (index: number): EncoderChunk => ({ key: sessions.at(-1)!.inputs[index]?.key ?? false, index, data: new Uint8Array([0, 0, 0, 1, index & 0xff]) });
  const later = <T>(value: () => T) => new Promise<T>((resolve, reject) => setTimeout(() => { try { resolve(value()); } catch (error) { reject(error); } }, 0));
  const host: EncoderHost = {
    async open(args) {
      if (options.openFails) throw new Error(options.openFails);
      sessions.push({ args, held: [], inputs: [], closed: false, samples: 0, chunks: 0 });
      return { id: `enc-${sessions.length}`, description: args.kind === 'h264' ? avcRecord : new Uint8Array([0x11, 0x88]), priming: 1024 };
    },
    input(id, bytes, index, key, mustTake) {
      if (options.slots !== undefined && inFlight >= options.slots && !mustTake) return undefined;
      const session = sessions[Number(id.slice(4)) - 1]!;
      session.inputs.push({ index, key, bytes: (bytes as ArrayBufferView).byteLength });
      inFlight++;
      maxInFlight = Math.max(maxInFlight, inFlight);
      return later(() => {
        inFlight--;
        if (options.inputFailsAt === index) throw new Error('the H.264 encoder refused a frame: Invalid argument');
        if (session.args.kind === 'aac') {
          session.samples += (bytes as ArrayBufferView).byteLength / 4;
          return aacChunks(session, Math.floor(session.samples / 1024));
        }
        session.held.push(index);
        return session.held.length > (options.holdBack ?? 2) ? [chunk(session.held.shift()!)] : [];
      });
    },
    flush(id) {
      const session = sessions[Number(id.slice(4)) - 1]!;
      if (options.flushFails) return Promise.reject(new Error(options.flushFails));
      // AAC: the rest, behind its 1024 samples of priming.
      return later(() => (session.args.kind === 'aac' ? aacChunks(session, Math.ceil((session.samples + 1024) / 1024)) : session.held.splice(0).map(chunk)));
    },
    async close(id) {
      sessions[Number(id.slice(4)) - 1]!.closed = true;
    },
  };
  return { host, sessions, maxInFlight: () => maxInFlight };
}

/** The host platform with canvases that need no document: each frame's pixels are a 2 × 2 RGBA block. */
function platformOver(host: EncoderHost): CodecPlatform {
  return {
    ...hostPlatform(host),
    createCanvas(width, height) {
      const context = { getImageData: () => ({ data: new Uint8ClampedArray(width * height * 4) }) };
      const canvas = { width, height, getContext: () => context };
      return { canvas: canvas as unknown as CanvasImageSource, context: context as unknown as CanvasRenderingContext2D };
    },
  };
}

function request(fields: { fps?: number; duration?: number; withBeep?: boolean; signal?: AbortSignal; width?: number; height?: number } = {}) {
  return { width: 640, height: 360, fps: 25, duration: 5, withBeep: false, draw: () => {}, ...fields };
}

/** Sessions are closed on the turn after the encoder is: after what was queued. */
const settled = () => new Promise((resolve) => setTimeout(resolve, 10));

async function boxesOf(blob: Blob) {
  return readBoxes(new Uint8Array(await blob.arrayBuffer()));
}

describe('the host encoders behind exportMP4', () => {
  it('opens H.264 with the clip\'s configuration and asks for key frames exactly every 2 s', async () => {
    const { host, sessions, maxInFlight } = fakeHost();
    const result = await exportMP4(request(), undefined, platformOver(host));
    expect(sessions).toHaveLength(1);
    expect(sessions[0]!.args).toEqual({ kind: 'h264', codec: 'avc1.640028', width: 640, height: 360, bitrate: 10_000_000, fpsN: 25, fpsD: 1 });
    const inputs = sessions[0]!.inputs;
    expect(inputs.map((input) => input.index)).toEqual(Array.from({ length: 125 }, (_, k) => k));
    expect(inputs.flatMap((input) => (input.key ? [input.index] : []))).toEqual([0, 50, 100]);
    expect(inputs.every((input) => input.bytes === 640 * 360 * 4)).toBe(true);
    // The pipeline's back-pressure holds: at most five frames wait for the host.
    expect(maxInFlight()).toBeLessThanOrEqual(5);
    await settled();
    expect(sessions[0]!.closed).toBe(true);

    const boxes = await boxesOf(result.blob);
    const stbl = 'moov/trak/mdia/minf/stbl';
    expect(hex(getBox(boxes, `${stbl}/stsd/avc1/avcC`).payload)).toBe(hex(avcRecord));
    // BT.709 primaries, transfer and matrix, limited range.
    expect(hex(getBox(boxes, `${stbl}/stsd/avc1/colr`).payload)).toBe('6e636c78000100010001' + '00');
    const stss = new DataView(getBox(boxes, `${stbl}/stss`).payload.slice().buffer);
    expect([1, 2, 3].map((k) => stss.getUint32(4 + k * 4))).toEqual([1, 51, 101]);
    const stsz = new DataView(getBox(boxes, `${stbl}/stsz`).payload.slice().buffer);
    expect(stsz.getUint32(8)).toBe(125);
  });

  it.each([
    [29.97, 30000, 1001, 'avc1.640028'],
    [60, 60, 1, 'avc1.64002a'],
  ])('gives the host the exact rate of %d fps', async (fps, fpsN, fpsD, codec) => {
    const { host, sessions } = fakeHost();
    await exportMP4(request({ fps, duration: 1, width: 1920, height: 1080 }), undefined, platformOver(host));
    expect(sessions[0]!.args).toMatchObject({ fpsN, fpsD, codec });
  });

  it('keeps the frames in order when the shared slots are all busy, and delivers every one', async () => {
    const { host, sessions, maxInFlight } = fakeHost({ slots: 2, holdBack: 3 });
    const result = await exportMP4(request({ duration: 2 }), undefined, platformOver(host));
    expect(sessions[0]!.inputs.map((input) => input.index)).toEqual(Array.from({ length: 50 }, (_, k) => k));
    expect(maxInFlight()).toBe(2);
    expect(new DataView(getBox(await boxesOf(result.blob), 'moov/trak/mdia/minf/stbl/stsz').payload.slice().buffer).getUint32(8)).toBe(50);
  });

  it('writes the beep behind an edit list of the host\'s own priming, with no probe', async () => {
    const { host, sessions } = fakeHost();
    const result = await exportMP4(request({ duration: 3, withBeep: true }), undefined, platformOver(host));
    expect(result).toMatchObject({ audio: true, audioSkipped: false, audioDelayUnknown: false });
    await settled();
    // The priming comes from an AAC session opened and closed at once; the beep has its own.
    expect(sessions.map((s) => [s.args.kind, s.closed])).toEqual([['aac', true], ['h264', true], ['aac', true]]);
    expect(sessions[2]!.args).toEqual({ kind: 'aac', sampleRate: 48_000, channels: 1, bitrate: 96_000 });
    expect(sessions[2]!.inputs.map((input) => input.bytes / 4)).toEqual([48_000, 48_000, 140_288 - 96_000]);
    const trak = getBox(await boxesOf(result.blob), 'moov').children.filter((b) => b.type === 'trak')[1]!;
    const elst = new DataView(getBox(trak.children, 'edts/elst').payload.slice().buffer);
    expect([elst.getUint32(4), elst.getUint32(8), elst.getUint32(12)]).toEqual([1, 2900, 1024]);
    expect(findBox(trak.children, 'mdia/minf/stbl/stsd/mp4a')).toBeDefined();
  });

  it.each([
    ['the encoder cannot open', { openFails: 'cannot open the H.264 encoder: Invalid argument' }, 'cannot open the H.264 encoder: Invalid argument'],
    ['a frame is refused', { inputFailsAt: 7 }, 'the H.264 encoder refused a frame: Invalid argument'],
    ['the flush fails', { flushFails: 'the H.264 encoder could not finish' }, 'the H.264 encoder could not finish'],
  ])('fails the export with the host\'s text when %s, and closes the session', async (_what, options, message) => {
    const { host, sessions } = fakeHost(options);
    await expect(exportMP4(request({ duration: 1 }), undefined, platformOver(host))).rejects.toThrow(message);
    await settled();
    expect(sessions.every((session) => session.closed)).toBe(true);
  });

  it('closes the session when the export is cancelled', async () => {
    const { host, sessions } = fakeHost();
    const controller = new AbortController();
    const running = exportMP4({ ...request({ duration: 4 }), draw: (_c: unknown, time: number) => { if (time >= 1) controller.abort(new Error('Export cancelled.')); }, signal: controller.signal }, undefined, platformOver(host));
    await expect(running).rejects.toThrow('Export cancelled.');
    await settled();
    expect(sessions[0]!.closed).toBe(true);
    expect(sessions[0]!.inputs.length).toBeLessThanOrEqual(26);
  });
});

describe('what the host encoder takes', () => {
  it.each([
    ['1920 × 1080 @ 25, level 4', { codec: 'avc1.640028', width: 1920, height: 1080, framerate: 25 }, true],
    ['7680 × 2160 @ 25, level 6 (past the web view)', { codec: 'avc1.64003c', width: 7680, height: 2160, framerate: 25 }, true],
    ['7680 × 4320 @ 30, level 6', { codec: 'avc1.64003c', width: 7680, height: 4320, framerate: 30 }, true],
    ['16384 × 16384: no level holds it', { codec: 'avc1.64003c', width: 16384, height: 16384, framerate: 25 }, false],
    ['an odd width', { codec: 'avc1.640028', width: 1921, height: 1080, framerate: 25 }, false],
    ['a codec string outside the table', { codec: 'avc1.42e01f', width: 640, height: 360, framerate: 25 }, false],
  ])('%s → %s', (_what, config, supported) => {
    expect(hostSupportsVideo(config as VideoEncoderConfig)).toBe(supported);
  });

  it.each([[25, 25, 1], [30000 / 1001, 30000, 1001], [60000 / 1001, 60000, 1001], [24000 / 1001, 24000, 1001]])(
    'frame rate %d is %i / %i', (rate, num, den) => {
      expect(frameRateOf(rate)).toEqual({ num, den });
    },
  );
});
