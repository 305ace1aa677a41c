import { describe, expect, it } from 'vitest';
import { makeCard, type Card, type Hitbox } from '../card';
import { monoStack } from '../fonts';
import { renderCard } from '../renderCard';
import { RecordingContext } from '../testing/recordingContext';
import { frameRateOf, frameTime } from '../timed/frameRate';

/** The timecode element alone on a card, drawn at frame k. */
function drawFrame(k: number, overrides: Partial<Card> = {}) {
  const card = makeCard({
    showGrid: false, showCircles: false, showColorBars: false, showRamp: false, showCounter: false, showMotion: false,
    showBorder: false, showInfo: false, showTimecode: true, ...overrides,
  });
  const rc = new RecordingContext();
  const hitboxes: Hitbox[] = [];
  renderCard(rc.asCanvas2D(), card, frameTime(k, frameRateOf(card.fps)), { hitboxes });
  return { rc, hitboxes, texts: rc.ops('fillText').map((c) => c.args[0]) };
}

describe('the Timecode element', () => {
  it.each([
    // fps, loop, start, frame, text
    [29.97, 120, '00:00:00:00', 1799, '00:00:59;29'],
    [29.97, 120, '00:00:00:00', 1800, '00:01:00;02'],
    [59.94, 120, '00:00:00:00', 3600, '00:01:00;04'],
    [25, 10, '00:00:00:00', 249, '00:00:09:24'],
    [23.976, 10, '00:00:00:00', 24, '00:00:01:00'],
    [25, 10, '10:00:00:00', 50, '10:00:02:00'],
    [29.97, 10, '00:59:59:00', 29, '00:59:59;29'],
    [29.97, 10, '00:59:59:00', 30, '01:00:00;00'],
  ])('at %d fps in a %i s loop from %s, frame %i reads %s', (fps, duration, timecodeStart, k, text) => {
    expect(drawFrame(k, { fps, duration, timecodeStart }).texts).toEqual([text]);
  });

  it('carries the same timecode on every pass of the loop', () => {
    const card = makeCard({ fps: 29.97, duration: 10, showTimecode: true, showCounter: false, showInfo: false });
    const text = (time: number) => {
      const rc = new RecordingContext();
      renderCard(rc.asCanvas2D(), card, time, {});
      return rc.ops('fillText').map((c) => c.args[0]);
    };
    const k = 123;
    const t = frameTime(k, frameRateOf(29.97));
    expect(text(t)).toEqual(['00:00:04;03']);
    expect(text(10 + t)).toEqual(text(t));
    expect(text(-10 + t)).toEqual(text(t));
  });

  it('is off by default', () => {
    expect(makeCard().showTimecode).toBe(false);
    const { hitboxes } = drawFrame(0, { showTimecode: undefined as unknown as boolean });
    expect(hitboxes).toEqual([]);
  });

  it('boxes the text in the mono face at its anchor, with a hit box of its own', () => {
    const { rc, hitboxes } = drawFrame(0);
    const M = 1080, fs = 0.05 * M;
    const text = rc.ops('fillText')[0]!;
    expect(text.args).toEqual(['00:00:00:00', 960, 0.29 * 1080]);
    expect(text.state.font).toBe(`700 ${fs}px ${monoStack}`);
    // The recording context measures 0.6 × the size per character: 11 characters.
    const tw = 11 * 0.6 * fs, th = 1.35 * fs;
    const box = [960 - tw / 2 - 0.018 * M, 0.29 * 1080 - th / 2 - 0.012 * M, tw + 0.036 * M, th + 0.024 * M];
    expect(hitboxes).toEqual([{ key: 'timecode', bbox: box.map((v) => expect.closeTo(v, 9)) }]);
    expect(rc.ops('fillRect')[1]!.args).toEqual(box.map((v) => expect.closeTo(v, 9)));
  });

  it('follows its own anchor and sits between the info text and the title in the hit boxes', () => {
    const { hitboxes, rc } = drawFrame(0, { layout: { timecode: { x: 0.25, y: 0.75 } }, showInfo: true, title: 'T' });
    expect(hitboxes.map((h) => h.key)).toEqual(['info', 'timecode', 'title']);
    const text = rc.ops('fillText').find((c) => c.args[0] === '00:00:00:00')!;
    expect(text.args.slice(1)).toEqual([480, 810]);
  });
});
