import { describe, expect, it } from 'vitest';
import { committedTimecode, startTimecodeText, timecodeHint } from './timecodeControl';

describe('the start timecode control', () => {
  it.each([
    // stored, fps, shown
    ['01:00:00:00', 29.97, '01:00:00;00'],
    ['01:00:00:00', 25, '01:00:00:00'],
    ['00:01:00:00', 29.97, '00:01:00;02'], // a label drop-frame leaves out shows as the first after it
    ['00:01:00:00', 59.94, '00:01:00;04'],
    ['00:00:00:29', 25, '00:00:00:24'],
    ['00:00:00:05', 120, '00:00:00:005'],
    ['unreadable', 25, '00:00:00:00'],
  ])('shows the stored %s at %d fps as %s', (stored, fps, shown) => {
    expect(startTimecodeText(stored, fps)).toBe(shown);
  });

  it.each([
    // typed, fps, stored (null: not applied)
    ['01:00:00;00', 29.97, '01:00:00:00'],
    ['1:0:0:0', 25, '01:00:00:00'],
    ['10000000', 25, '10:00:00:00'],
    ['00:01:00:00', 29.97, '00:01:00:02'],
    ['00:00:00:40', 30, '00:00:00:29'],
    ['24:00:00:00', 25, null],
    ['', 25, null],
    ['soon', 25, null],
  ])('stores %j typed at %d fps as %s', (typed, fps, stored) => {
    expect(committedTimecode(typed, fps)).toBe(stored);
  });

  it.each([
    [29.97, 'Drop-frame (;) at 29.97 fps.'],
    [59.94, 'Drop-frame (;) at 59.94 fps.'],
    [23.976, 'Non-drop (:) at 23.976 fps.'],
    [25, 'Non-drop (:) at 25 fps.'],
  ])('says how %d fps counts', (fps, hint) => {
    expect(timecodeHint(fps)).toBe(hint);
  });
});
