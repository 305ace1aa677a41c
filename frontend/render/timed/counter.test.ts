import { describe, expect, it } from 'vitest';
import { counterNumber, counterTimecode, drawCounter, drawDial } from './counter';
import { drawSyncFlash } from './syncFlash';
import { makeCard, type Hitbox } from '../card';
import { monoStack, sansStack } from '../fonts';
import { setActiveHitboxes } from '../hitboxes';
import { RecordingContext } from '../testing/recordingContext';
import { frameRateOf, frameTime } from './frameRate';

/** Frame k's time at a stored rate. */
const at = (k: number, fps: number) => frameTime(k, frameRateOf(fps));

const fontPx = (font: unknown) => Number(/([\d.]+)px/.exec(String(font))![1]);

function drawDefaultCounter(overrides: Parameters<typeof makeCard>[0], t: number, anchor = { x: 0.5, y: 0.5 }) {
  const card = makeCard(overrides);
  const M = Math.min(card.width, card.height);
  const rc = new RecordingContext();
  const hitboxes: Hitbox[] = [];
  setActiveHitboxes(hitboxes);
  try {
    drawCounter(rc.asCanvas2D(), card, card.width, card.height, M, t, '#ffffff', '#00e08a', '#000000', anchor);
  } finally {
    setActiveHitboxes(undefined);
  }
  return { rc, hitboxes };
}

describe('counter text', () => {
  it.each([
    // t, fps, duration, countDown, big number, seconds:frames
    [0, 25, 10, false, 0, '00:00'],
    [3.48, 25, 10, false, 3, '03:12'],
    [9.96, 25, 10, false, 9, '09:24'],
    [29 / 25, 25, 10, false, 1, '01:04'],
    [61 / 60, 60, 10, false, 1, '01:01'],
    [100.5, 50, 120, false, 100, '100:25'],
    [0, 25, 10, true, 10, '00:00'],
    [0.96, 25, 10, true, 10, '00:24'],
    [1, 25, 10, true, 9, '01:00'],
    [9.96, 25, 10, true, 1, '09:24'],
    [3 - 1e-12, 25, 10, true, 7, '02:24'],
    [10 - 1e-10, 25, 10, true, 1, '09:24'],
    // Within a hair of the next second: still the last frame, never "00:25".
    [1 - 1e-8, 25, 10, false, 0, '00:24'],
  ])('t = %d at %d fps, loop %d s, count down %s → %d over %s', (t, fps, duration, countDown, big, small) => {
    expect(counterNumber(t, duration, countDown)).toBe(big);
    expect(counterTimecode(t, fps)).toBe(small);
    const { rc } = drawDefaultCounter({ fps, duration, countDown }, t);
    expect(rc.ops('fillText').slice(0, 2).map((c) => c.args[0])).toEqual([String(big), small]);
  });

  // At 29.97 a second begins on the frame nearest it: second 1 on frame 30
  // (1.001 s), second 33 on frame 989 (32.99997 s, just before it).
  it.each([
    // frame, fps, duration, countDown, big number, seconds:frames
    [29, 29.97, 60, false, 0, '00:29'],
    [30, 29.97, 60, false, 1, '01:00'],
    [988, 29.97, 60, false, 32, '32:29'],
    [989, 29.97, 60, false, 33, '33:00'],
    [989, 29.97, 60, true, 27, '33:00'],
    [988, 29.97, 60, true, 28, '32:29'],
    [1797, 29.97, 60, true, 1, '59:29'],
    [119, 59.94, 10, false, 1, '01:59'],
    [120, 59.94, 10, false, 2, '02:00'],
    [23, 23.976, 10, false, 0, '00:23'],
    [24, 23.976, 10, false, 1, '01:00'],
  ])('frame %i at %d fps, loop %d s, count down %s → %d over %s', (k, fps, duration, countDown, big, small) => {
    const t = at(k, fps);
    expect(counterTimecode(t, fps)).toBe(small);
    const { rc } = drawDefaultCounter({ fps, duration, countDown }, t);
    expect(rc.ops('fillText').slice(0, 2).map((c) => c.args[0])).toEqual([String(big), small]);
  });
});

describe('the SEC dial at 29.97', () => {
  // The filled sector's end angle, as a fraction of a turn from twelve; none drawn is 0.
  const secFraction = (t: number) => {
    const { rc } = drawDefaultCounter({ fps: 29.97, duration: 60 }, t);
    const sectors = rc.paths.filter((p) => p.op === 'fill' && p.segments[0]!.op === 'moveTo');
    return sectors.length < 2 ? 0 : (sectors[1]!.segments[1]!.args[4]! + Math.PI / 2) / (2 * Math.PI);
  };

  it('starts its turn on the frame that begins the second, with the counter', () => {
    expect(secFraction(at(989, 29.97))).toBe(0);
    expect(secFraction(at(988, 29.97))).toBeCloseTo(29 / 30, 2);
    expect(secFraction(at(30, 29.97))).toBe(0);
  });
});

describe('drawCounter', () => {
  it('draws the box, both texts and the dials on a 1920 × 1080 card at its anchor', () => {
    const { rc, hitboxes } = drawDefaultCounter({}, 2.5, { x: 0.25, y: 0.75 });
    const M = 1080, px = 480, py = 810;
    const box = [px - 216, py - 162, 432, 324];
    expect(hitboxes).toEqual([{ key: 'counter', bbox: box }]);
    const fill = rc.ops('fillRect')[0]!;
    expect(fill.args).toEqual(box);
    expect(fill.state.fillStyle).toBe('#000000');
    const outline = rc.ops('strokeRect')[0]!;
    expect(outline.args).toEqual([box[0]! + 0.5, box[1]! + 0.5, 431, 323]);
    expect([outline.state.strokeStyle, outline.state.lineWidth]).toEqual(['rgba(255, 255, 255, 0.6)', 1]);

    const [big, small] = rc.ops('fillText');
    expect(big!.args).toEqual(['2', px, py - 0.035 * M]);
    expect(big!.state.font).toBe(`700 ${0.155 * M}px ${monoStack}`);
    expect(fontPx(big!.state.font)).toBeCloseTo(167.4, 9);
    expect(big!.state.fillStyle).toBe('#ffffff');
    expect(small!.args).toEqual(['02:12', px, py + 0.095 * M]);
    expect(fontPx(small!.state.font)).toBeCloseTo(48.6, 9);
    expect(small!.state.font).toBe(`500 ${0.045 * M}px ${monoStack}`);
    expect(small!.state.fillStyle).toBe('rgba(255, 255, 255, 0.85)');
    for (const text of [big!, small!]) expect([text.state.textAlign, text.state.textBaseline]).toEqual(['center', 'middle']);

    // Dials: radius 0.08·M at ±0.31·M; LOOP shows t / duration, SEC the fraction of the second.
    const circles = rc.paths.filter((p) => p.op === 'stroke' && p.segments[0]!.op === 'arc').map((p) => p.segments[0]!.args.slice(0, 3));
    expect(circles).toEqual([[px - 334.8, py, 86.4], [px + 334.8, py, 86.4]].map((a) => a.map((v) => expect.closeTo(v, 9))));
    const sectors = rc.paths.filter((p) => p.op === 'fill' && p.segments[0]!.op === 'moveTo');
    expect(sectors.map((p) => p.segments[1]!.args[4]! + Math.PI / 2)).toEqual([
      expect.closeTo(0.25 * 2 * Math.PI, 9),
      expect.closeTo(0.5 * 2 * Math.PI, 9),
    ]);
    expect(rc.ops('fillText').slice(2).map((c) => c.args[0])).toEqual(['LOOP', 'SEC']);
    expect(rc.depth).toBe(0);
  });
});

describe('drawDial', () => {
  function dial(fraction: number) {
    const rc = new RecordingContext();
    drawDial(rc.asCanvas2D(), 100, 200, 50, fraction, 'SEC', 1000, '#ffffff', '#00e08a', '#101010');
    return rc;
  }

  it('fills the disc, the clockwise sector from twelve, strokes the rim, twelve ticks and the hand', () => {
    const rc = dial(0.25);
    const [disc, sector] = rc.paths.filter((p) => p.op === 'fill');
    expect(disc!.segments).toEqual([{ op: 'arc', args: [100, 200, 50, 0, 2 * Math.PI, 0] }]);
    expect(disc!.state.fillStyle).toBe('#101010');
    expect(sector!.segments.map((g) => g.op)).toEqual(['moveTo', 'arc', 'closePath']);
    expect(sector!.segments[1]!.args).toEqual([100, 200, 50, -Math.PI / 2, 0, 0]);
    expect(sector!.state.fillStyle).toBe('rgba(0, 224, 138, 0.65)');

    const strokes = rc.paths.filter((p) => p.op === 'stroke');
    expect(strokes.map((p) => p.state.lineWidth)).toEqual(Array(14).fill(1.5));
    expect(strokes[0]!.segments).toEqual([{ op: 'arc', args: [100, 200, 50, 0, 2 * Math.PI, 0] }]);
    const ticks = strokes.slice(1, 13).map((p) => p.segments.map((g) => g.args.map((v) => Math.round(v * 1000) / 1000)));
    expect(ticks[0]).toEqual([[142.5, 200], [150, 200]]); // three o'clock first
    expect(ticks[3]).toEqual([[100, 242.5], [100, 250]]); // six o'clock
    const hand = strokes[13]!.segments;
    expect(hand[0]!.args).toEqual([100, 200]);
    expect(hand[1]!.args.map((v) => Math.round(v * 1000) / 1000)).toEqual([145, 200]);

    const label = rc.ops('fillText')[0]!;
    expect(label.args).toEqual(['SEC', 100, 278]);
    expect(label.state.font).toBe(`600 20px ${sansStack}`);
    expect(label.state.fillStyle).toBe('rgba(255, 255, 255, 0.8)');
  });

  it('fills no sector at fraction 0 and points the hand at twelve', () => {
    const rc = dial(0);
    expect(rc.paths.filter((p) => p.op === 'fill')).toHaveLength(1);
    const hand = rc.paths.filter((p) => p.op === 'stroke').at(-1)!.segments;
    expect(hand[1]!.args.map((v) => Math.round(v * 1000) / 1000)).toEqual([100, 155]);
  });

  it('draws its line width from M on large cards', () => {
    const rc = new RecordingContext();
    drawDial(rc.asCanvas2D(), 0, 0, 10, 0.5, 'LOOP', 2160, '#ffffff', '#00e08a', '#000000');
    expect(rc.paths.filter((p) => p.op === 'stroke')[0]!.state.lineWidth).toBeCloseTo(3.24, 9);
  });
});

describe('drawSyncFlash', () => {
  it.each([
    // t, fps, height, band drawn
    [0, 25, 1080, true],
    [0.04, 25, 1080, false],
    [1, 25, 1080, true],
    [2, 25, 1080, true],
    [0.999, 25, 1080, false],
    [61 / 60, 60, 1080, false],
    [50 / 25, 25, 720, true],
    // At 29.97 on the frame nearest each second: frame 30 at 1.001 s, frame 989 at 32.99997 s.
    [at(30, 29.97), 29.97, 1080, true],
    [at(29, 29.97), 29.97, 1080, false],
    [1, 29.97, 1080, false],
    [at(989, 29.97), 29.97, 1080, true],
    [at(990, 29.97), 29.97, 1080, false],
    [at(60, 59.94), 59.94, 1080, true],
    [at(59, 59.94), 59.94, 1080, false],
  ])('t = %d at %d fps on %d rows → band %s', (t, fps, H, drawn) => {
    const rc = new RecordingContext();
    drawSyncFlash(rc.asCanvas2D(), makeCard({ fps, height: H, fgColor: '#ff0000', bgColor: '#00ff00' }), 1920, H, t);
    const fills = rc.ops('fillRect');
    if (!drawn) {
      expect(fills).toEqual([]);
      return;
    }
    expect(fills).toHaveLength(1);
    expect(fills[0]!.args).toEqual([0, 0, 1920, 0.04 * H]);
    expect(fills[0]!.state.fillStyle).toBe('#ffffff');
  });

  it('is 43.2 pixels tall on a 1080-high card', () => {
    const rc = new RecordingContext();
    drawSyncFlash(rc.asCanvas2D(), makeCard(), 1920, 1080, 0);
    expect(rc.ops('fillRect')[0]!.args[3]).toBe(43.2);
  });
});
