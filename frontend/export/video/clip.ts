// The numbers of one clip, all fixed before the first frame is drawn: frame
// size, frame count and times, the H.264 level and the bitrate. `fps` is the
// project's stored rate; every figure is taken at the exact rate it stands
// for (30000 / 1001 for 29.97), so whole rates give the figures they always did.
import { frameRateOf, framesIn, keyFrameSpacing, rateValue, type FrameRate } from '../../render/index';

/** Nearest integer, halves upward. */
export function nearest(x: number): number {
  return Math.floor(x + 0.5);
}

/** One row of H.264 High-profile limits: levels 4, 4.2, 5, 5.1, 5.2 and 6. */
export interface AvcLevel {
  maxFrameMacroblocks: number;
  maxMacroblocksPerSecond: number;
  codec: string;
}

export const avcLevelTable: readonly AvcLevel[] = [
  { maxFrameMacroblocks: 8192, maxMacroblocksPerSecond: 245_760, codec: 'avc1.640028' },
  { maxFrameMacroblocks: 8704, maxMacroblocksPerSecond: 522_240, codec: 'avc1.64002a' },
  { maxFrameMacroblocks: 22_080, maxMacroblocksPerSecond: 589_824, codec: 'avc1.640032' },
  { maxFrameMacroblocks: 36_864, maxMacroblocksPerSecond: 983_040, codec: 'avc1.640033' },
  { maxFrameMacroblocks: 36_864, maxMacroblocksPerSecond: 2_073_600, codec: 'avc1.640034' },
  { maxFrameMacroblocks: 139_264, maxMacroblocksPerSecond: 4_177_920, codec: 'avc1.64003c' },
];

/** The first level that admits the frame and its rate; the last one when none does (the support check decides). */
export function avcCodecFor(macroblocks: number, fps: number): string {
  const perSecond = macroblocks * rateValue(frameRateOf(fps));
  const row = avcLevelTable.find((l) => macroblocks <= l.maxFrameMacroblocks && perSecond <= l.maxMacroblocksPerSecond);
  return (row ?? avcLevelTable[avcLevelTable.length - 1]!).codec;
}

export const minBitrate = 10_000_000;
export const maxBitrate = 80_000_000;

/** 0.15 bit per pixel per frame, kept between 10 and 80 Mbit/s. */
export function videoBitrate(width: number, height: number, fps: number): number {
  return Math.min(maxBitrate, Math.max(minBitrate, nearest(width * height * rateValue(frameRateOf(fps)) * 0.15)));
}

/** Encoders take even sizes only: an odd side loses its last pixel. */
export function evenSize(width: number, height: number): [number, number] {
  return [width - (width % 2), height - (height % 2)];
}

/** Frames in the loop: the nearest whole number (300 for 10 s at 29.97, 10.010 s long). */
export function frameCount(fps: number, duration: number): number {
  return framesIn(duration, frameRateOf(fps));
}

/** Timestamp of frame k in microseconds: k × den / num s, rounded once (never a sum of rounded periods). */
export function frameTimestamp(k: number, fps: number): number {
  const { num, den } = frameRateOf(fps);
  return nearest((k * 1_000_000 * den) / num);
}

/** Duration of every frame in microseconds. */
export function frameDuration(fps: number): number {
  const { num, den } = frameRateOf(fps);
  return nearest((1_000_000 * den) / num);
}

/** A key frame every two seconds rounded to a whole frame, starting with frame 0. */
export function isKeyFrame(k: number, fps: number): boolean {
  return k % keyFrameSpacing(frameRateOf(fps)) === 0;
}

export interface ClipPlan {
  width: number;
  height: number;
  /** The stored rate, as the file name and messages write it. */
  fps: number;
  /** The exact rate the frames are timed at. */
  rate: FrameRate;
  frames: number;
  macroblocks: number;
  codec: string;
  bitrate: number;
}

export function planClip(request: { width: number; height: number; fps: number; duration: number }): ClipPlan {
  const [width, height] = evenSize(request.width, request.height);
  const { fps } = request;
  const macroblocks = Math.ceil(width / 16) * Math.ceil(height / 16);
  return {
    width, height, fps, rate: frameRateOf(fps),
    frames: frameCount(fps, request.duration),
    macroblocks,
    codec: avcCodecFor(macroblocks, fps),
    bitrate: videoBitrate(width, height, fps),
  };
}
