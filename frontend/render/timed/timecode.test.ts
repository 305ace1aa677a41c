import { describe, expect, it } from 'vitest';
import { frameRateOf } from './frameRate';
import {
  frameOfTimecode, loopTimecode, loopTimecodeFrame, parseTimecode, storedTimecode, timecodeOfFrame, timecodeText,
  timecodeTicks, validLabel,
} from './timecode';

const text = (n: number, fps: number) => timecodeText(timecodeOfFrame(n, frameRateOf(fps)));

describe('SMPTE timecode of a frame', () => {
  it.each([
    // fps, frame, timecode
    [29.97, 0, '00:00:00;00'],
    [29.97, 29, '00:00:00;29'],
    [29.97, 30, '00:00:01;00'],
    [29.97, 1799, '00:00:59;29'],
    [29.97, 1800, '00:01:00;02'],
    [29.97, 3597, '00:01:59;29'],
    [29.97, 3598, '00:02:00;02'],
    [29.97, 17981, '00:09:59;29'],
    [29.97, 17982, '00:10:00;00'], // every tenth minute keeps its first labels
    [29.97, 17983, '00:10:00;01'],
    [29.97, 19781, '00:10:59;29'],
    [29.97, 19782, '00:11:00;02'],
    [29.97, 107892, '01:00:00;00'],
    [29.97, 2589407, '23:59:59;29'],
    [29.97, 2589408, '00:00:00;00'], // a day later the count starts again
    [59.94, 3599, '00:00:59;59'],
    [59.94, 3600, '00:01:00;04'],
    [59.94, 35964, '00:10:00;00'],
    [59.94, 215784, '01:00:00;00'],
    [25, 0, '00:00:00:00'],
    [25, 1499, '00:00:59:24'],
    [25, 1500, '00:01:00:00'],
    [25, 90000, '01:00:00:00'],
    [23.976, 1439, '00:00:59:23'],
    [23.976, 1440, '00:01:00:00'], // non-drop: every label, counted at 24
    [23.976, 86400, '01:00:00:00'],
    [119.88, 7200, '00:01:00:000'], // more than 100 frames a second take three digits
    [119.88, 119, '00:00:00:119'],
    [100, 199, '00:00:01:99'],
    [60, 3600, '00:01:00:00'],
  ])('at %d fps frame %i is %s', (fps, n, tc) => {
    expect(text(n, fps)).toBe(tc);
  });

  it.each([29.97, 59.94, 25, 23.976, 119.88])('at %d fps labels rise frame by frame and read back as their frame, all day long', (fps) => {
    const rate = frameRateOf(fps);
    let last = '';
    for (let n = 0; n < 86_000 * Math.round(fps); n += 1 + (n % 997)) {
      const tc = timecodeOfFrame(n, rate);
      expect(frameOfTimecode(tc, rate), `frame ${n}`).toBe(n);
      expect(validLabel(tc, rate).frames, `frame ${n}`).toBe(tc.frames);
      const next = timecodeText(timecodeOfFrame(n + 1, rate));
      expect(next > timecodeText(tc), `frame ${n}`).toBe(true);
      last = next;
    }
    expect(last.startsWith('23:')).toBe(true);
  });
});

describe('the start timecode', () => {
  it.each([
    ['01:00:00:00', { hours: 1, minutes: 0, seconds: 0, frames: 0 }],
    ['01:00:00;00', { hours: 1, minutes: 0, seconds: 0, frames: 0 }],
    [' 9:5:3.7 ', { hours: 9, minutes: 5, seconds: 3, frames: 7 }],
    ['10203040', { hours: 10, minutes: 20, seconds: 30, frames: 40 }],
    ['00:00:00:119', { hours: 0, minutes: 0, seconds: 0, frames: 119 }],
    ['24:00:00:00', null],
    ['00:60:00:00', null],
    ['00:00:00', null],
    ['ab:cd:ef:gh', null],
    [12, null],
  ])('reads %j as %o', (typed, parts) => {
    expect(parseTimecode(typed)).toEqual(parts);
  });

  it.each([
    ['1:2:3;4', '01:02:03:04'],
    ['00:00:00:100', '00:00:00:100'],
    ['garbage', '00:00:00:00'],
    [undefined, '00:00:00:00'],
  ])('stores %j as %s', (typed, stored) => {
    expect(storedTimecode(typed)).toBe(stored);
  });

  it.each([
    // fps, typed, the label that exists
    [29.97, '00:01:00:00', '00:01:00;02'],
    [29.97, '00:01:00:01', '00:01:00;02'],
    [29.97, '00:10:00:00', '00:10:00;00'],
    [29.97, '00:00:00:45', '00:00:00;29'],
    [59.94, '00:01:00:02', '00:01:00;04'],
    [25, '00:01:00:00', '00:01:00:00'],
    [25, '00:00:00:29', '00:00:00:24'],
  ])('at %d fps %s starts the count at %s', (fps, start, first) => {
    expect(timecodeText(loopTimecode(0, start, fps))).toBe(first);
  });

  it('counts the frame of the loop on from the start, the same on every pass', () => {
    expect(timecodeText(loopTimecode(1799, '00:00:00:00', 29.97))).toBe('00:00:59;29');
    expect(timecodeText(loopTimecode(1800, '00:00:00:00', 29.97))).toBe('00:01:00;02');
    expect(timecodeText(loopTimecode(0, '00:59:59:29', 29.97))).toBe('00:59:59;29');
    expect(timecodeText(loopTimecode(1, '00:59:59:29', 29.97))).toBe('01:00:00;00');
    expect(timecodeText(loopTimecode(250, '10:00:00:00', 25))).toBe('10:00:10:00');
    expect(timecodeText(loopTimecode(1, '23:59:59:24', 25))).toBe('00:00:00:00');
    expect(loopTimecodeFrame(10, 'unreadable', 25)).toBe(10);
  });
});

describe('timecode in 100 ns units', () => {
  it.each([
    // fps, frame, ticks: the frame's real time from 00:00:00:00
    [25, 0, 0],
    [25, 1, 400_000],
    [25, 90_000, 36_000_000_000],
    [29.97, 1, 333_667],
    [29.97, 30, 10_010_000],
    [29.97, 107_892, 35_999_964_000], // 01:00:00;00 is 3.6 ms short of an hour
    [29.97, 2_589_407, 863_998_802_333], // the last frame of the day, 23:59:59;29, exact
    [29.97, 2_589_408, 0],
    [59.94, 1, 166_833],
  ])('at %d fps frame %i is %i', (fps, n, ticks) => {
    expect(timecodeTicks(n, frameRateOf(fps))).toBe(ticks);
  });
});
