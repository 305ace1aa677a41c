// Muxes real H.264 and AAC made by ffmpeg and checks the files with ffprobe
// and ffmpeg's own decoder.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { frameRateOf } from '../../render/index';
import { frameDuration, frameTimestamp } from '../video/clip';
import { MemoryTarget, Mp4Writer } from './index';
import { makeChunk } from './testing/chunks';
import { adtsToFrames, annexBToChunks } from './testing/elementary';
import { readBoxes } from './testing/readBoxes';

let dir = '';
const seconds = 2;
const gop = 25;

function run(command: string, args: string[]): string {
  return execFileSync(command, ['-v', 'error', ...args], { cwd: dir, encoding: 'utf8', maxBuffer: 64 << 20 });
}

function makeVideo(fps: number): string {
  const file = `video${fps}.h264`;
  const { num, den } = frameRateOf(fps);
  run('ffmpeg', ['-y', '-f', 'lavfi', '-i', `testsrc2=size=320x180:rate=${num}/${den}:duration=${seconds}`,
    '-c:v', 'libx264', '-preset', 'veryfast', '-profile:v', 'high', '-bf', '0', '-g', String(gop), '-sc_threshold', '0',
    '-pix_fmt', 'yuv420p', '-x264-params', 'aud=1', '-f', 'h264', file]);
  return file;
}

function mux(fps: number, withAudio: boolean, edit: { primingSamples?: number; presentedSamples?: number } = {}): { file: string; keys: number[]; audioFrames: number } {
  const { chunks, avcC } = annexBToChunks(readFileSync(join(dir, `video${fps}.h264`)));
  const target = new MemoryTarget();
  const writer = new Mp4Writer({
    target,
    video: { codec: 'avc', width: 320, height: 180, frameRate: fps },
    audio: withAudio ? { codec: 'aac', sampleRate: 48000, numberOfChannels: 1, ...edit } : undefined,
    fastStart: 'in-memory',
  });
  const us = (k: number) => Math.floor(k * 1e6 / fps + 0.5);
  chunks.forEach((chunk, k) => writer.addVideoChunk(makeChunk(chunk.type, us(k), us(1), chunk.data),
    k === 0 ? { decoderConfig: { codec: 'avc1.64000c', description: avcC } } : undefined));
  const { frames, config } = adtsToFrames(readFileSync(join(dir, 'audio.aac')));
  if (withAudio) {
    frames.forEach((frame, i) => writer.addAudioChunk(makeChunk('key', Math.floor(i * 1024e6 / 48000 + 0.5), 21333, frame),
      i === 0 ? { decoderConfig: { codec: 'mp4a.40.2', description: config, sampleRate: 48000, numberOfChannels: 1 } } : undefined));
  }
  writer.finalize();
  const bytes = new Uint8Array(target.buffer!);
  expect(readBoxes(bytes).map((b) => b.type)).toEqual(['ftyp', 'moov', 'mdat']);
  const file = `out${fps}${withAudio ? 'a' : ''}${edit.primingSamples ?? ''}.mp4`;
  writeFileSync(join(dir, file), bytes);
  const keys = chunks.flatMap((chunk, k) => (chunk.type === 'key' ? [k] : []));
  return { file, keys, audioFrames: withAudio ? frames.length : 0 };
}

interface ProbeStream {
  codec_type: string;
  codec_name: string;
  width?: number;
  height?: number;
  sample_rate?: string;
  channels?: number;
  nb_frames: string;
  duration: string;
}

beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), 'barsmith-mp4-'));
  for (const fps of [25, 30]) makeVideo(fps);
  run('ffmpeg', ['-y', '-f', 'lavfi', '-i', `sine=frequency=1000:sample_rate=48000:duration=${seconds}`,
    '-c:a', 'aac', '-b:a', '96k', '-ac', '1', '-f', 'adts', 'audio.aac']);
});

afterAll(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe('files read by ffprobe and ffmpeg', () => {
  it.each([
    [25, false],
    [25, true],
    [30, true],
  ])('%i fps, with audio: %s', (fps, withAudio) => {
    const { file, keys, audioFrames } = mux(fps, withAudio);

    const probe = JSON.parse(run('ffprobe', ['-show_entries',
      'stream=codec_type,codec_name,width,height,sample_rate,channels,nb_frames,duration:format=duration', '-of', 'json', file])) as
      { streams: ProbeStream[]; format: { duration: string } };
    const [videoStream, audioStream] = probe.streams;
    expect(videoStream).toMatchObject({ codec_type: 'video', codec_name: 'h264', width: 320, height: 180, nb_frames: String(fps * seconds) });
    expect(Number(videoStream!.duration)).toBeCloseTo(seconds, 6);
    if (withAudio) {
      expect(probe.streams).toHaveLength(2);
      expect(audioStream).toMatchObject({ codec_type: 'audio', codec_name: 'aac', sample_rate: '48000', channels: 1, nb_frames: String(audioFrames) });
      expect(Number(audioStream!.duration)).toBeCloseTo(audioFrames * 1024 / 48000, 6);
    } else {
      expect(probe.streams).toHaveLength(1);
    }
    expect(Number(probe.format.duration)).toBeCloseTo(Math.max(seconds, audioFrames * 1024 / 48000), 3);

    // Key frames where the encoder put them: every GOP start.
    const flags = run('ffprobe', ['-select_streams', 'v', '-show_entries', 'packet=flags', '-of', 'csv=p=0', file]).trim().split('\n');
    const keyPackets = flags.flatMap((flag, k) => (flag.startsWith('K') ? [k] : []));
    expect(keyPackets).toEqual(keys);
    expect(keys).toEqual(Array.from({ length: Math.ceil(fps * seconds / gop) }, (_, i) => i * gop));

    // Every decoded frame and every audio sample equals the source stream's.
    const hashes = (input: string, stream: string) =>
      run('ffmpeg', ['-i', input, '-map', `0:${stream}`, '-f', 'framemd5', '-']).split('\n').filter((line) => line && !line.startsWith('#'))
        .map((line) => line.split(',').at(-1)!.trim());
    const videoHashes = hashes(file, 'v');
    expect(videoHashes).toHaveLength(fps * seconds);
    expect(videoHashes).toEqual(hashes(`video${fps}.h264`, 'v'));
    if (withAudio) {
      const audioHashes = hashes(file, 'a');
      expect(audioHashes.length).toBeGreaterThan(0);
      expect(audioHashes).toEqual(hashes('audio.aac', 'a'));
    }

    const check = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'null', '-'], { cwd: dir, encoding: 'utf8' });
    expect(check.status).toBe(0);
    expect(check.stderr + check.stdout).toBe('');
  });
});

describe('fractional rates read by ffprobe', () => {
  it.each([
    [29.97, '30000/1001'],
    [59.94, '60000/1001'],
    [23.976, '24000/1001'],
  ])('%d fps is %s, every frame decoded', (fps, rational) => {
    makeVideo(fps);
    const { chunks, avcC } = annexBToChunks(readFileSync(join(dir, `video${fps}.h264`)));
    const target = new MemoryTarget();
    const writer = new Mp4Writer({ target, video: { codec: 'avc', width: 320, height: 180, frameRate: frameRateOf(fps) }, fastStart: 'in-memory' });
    chunks.forEach((chunk, k) => writer.addVideoChunk(makeChunk(chunk.type, frameTimestamp(k, fps), frameDuration(fps), chunk.data),
      k === 0 ? { decoderConfig: { codec: 'avc1.64000c', description: avcC } } : undefined));
    writer.finalize();
    const file = `out${fps}.mp4`;
    writeFileSync(join(dir, file), new Uint8Array(target.buffer!));

    const probe = JSON.parse(run('ffprobe', ['-count_frames', '-show_entries', 'stream=r_frame_rate,avg_frame_rate,nb_frames,nb_read_frames,duration', '-of', 'json', file])) as
      { streams: Record<string, string>[] };
    const { num, den } = frameRateOf(fps);
    expect(probe.streams[0]).toMatchObject({
      r_frame_rate: rational, avg_frame_rate: rational, nb_frames: String(chunks.length), nb_read_frames: String(chunks.length),
    });
    expect(Number(probe.streams[0]!.duration)).toBeCloseTo((chunks.length * den) / num, 6);
    const pts = run('ffprobe', ['-select_streams', 'v', '-show_entries', 'packet=pts', '-of', 'csv=p=0', file]).trim().split('\n').map(Number);
    expect(pts).toEqual(chunks.map((_, k) => k * den));
  });
});

describe('encoder priming skipped by an edit list', () => {
  const pcm = (input: string) => {
    const bytes = execFileSync('ffmpeg', ['-v', 'error', '-i', input, '-map', '0:a', '-f', 'f32le', '-'], { cwd: dir, maxBuffer: 64 << 20 });
    return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  };

  it.each([[1024, 48000], [1606, 90000]])('priming %i, %i samples presented', (priming, presented) => {
    const { file } = mux(25, true, { primingSamples: priming, presentedSamples: presented });
    const raw = pcm('audio.aac');
    const edited = pcm(file);
    // The file's first sample is the stream's sample `priming`, and so on, sample for sample.
    // ffmpeg ends the edit on a whole AAC frame.
    expect(Math.abs(edited.length - presented)).toBeLessThan(1024);
    for (const at of [0, 1, 500, 20_000, edited.length - 1]) expect(edited[at], `sample ${at}`).toBe(raw[at + priming]);
    const probe = JSON.parse(run('ffprobe', ['-show_entries', 'stream=duration', '-select_streams', 'a', '-of', 'json', file])) as { streams: { duration: string }[] };
    expect(Number(probe.streams[0]!.duration)).toBeCloseTo(presented / 48000, 2);
  });
});
