import { describe, expect, it } from 'vitest';
import { drawInfo, fillLines, infoItems } from './info';
import { drawTitle } from './title';
import { drawTextBox } from './textBox';
import { makeCard, type Card, type Hitbox } from '../card';
import { sansStack } from '../fonts';
import { setActiveHitboxes } from '../hitboxes';
import { RecordingContext } from '../testing/recordingContext';

const fontPx = (font: unknown) => Number(/([\d.]+)px/.exec(String(font))![1]);

function drawWith(routine: typeof drawInfo, overrides: Partial<Card>, anchor?: { x: number; y: number }) {
  const card = makeCard(overrides);
  const W = card.width, H = card.height, M = Math.min(W, H);
  const rc = new RecordingContext();
  const hitboxes: Hitbox[] = [];
  setActiveHitboxes(hitboxes);
  try {
    routine(rc.asCanvas2D(), card, W, H, M, '#ffffff', '#000000', anchor ?? { x: 0.5, y: routine === drawInfo ? 0.915 : 0.078 });
  } finally {
    setActiveHitboxes(undefined);
  }
  const texts = rc.ops('fillText');
  return { rc, hitboxes, texts, lines: texts.map((c) => c.args[0]), fs: texts.length ? fontPx(texts[0]!.state.font) : 0 };
}

describe('drawTextBox', () => {
  it('centres the block of lines on the given point inside a filled, outlined box', () => {
    const rc = new RecordingContext();
    const font = `700 20px ${sansStack}`;
    const box = drawTextBox(rc.asCanvas2D(), ['AB', 'ABCD', ''], 500, 300, font, 25, '#ffffff', '#202020', 1000);
    // widest line 4 × 12 = 48; three lines of 25; margins 18 and 12.
    expect(box).toEqual([500 - 24 - 18, 300 - 37.5 - 12, 48 + 36, 75 + 24]);
    const fill = rc.ops('fillRect')[0]!;
    expect(fill.args).toEqual(box);
    expect(fill.state.fillStyle).toBe('#202020');
    const outline = rc.ops('strokeRect')[0]!;
    expect(outline.args).toEqual([box[0] + 0.5, box[1] + 0.5, box[2] - 1, box[3] - 1]);
    expect([outline.state.strokeStyle, outline.state.lineWidth]).toEqual(['rgba(255, 255, 255, 0.5)', 1]);
    const texts = rc.ops('fillText');
    expect(texts.map((c) => c.args)).toEqual([['AB', 500, 275], ['ABCD', 500, 300], ['', 500, 325]]);
    for (const text of texts) {
      expect([text.state.font, text.state.textAlign, text.state.textBaseline, text.state.fillStyle]).toEqual([font, 'center', 'middle', '#ffffff']);
    }
  });
});

describe('info items', () => {
  it.each([
    [{}, ['1920 × 1080', '16:9', '25 fps', '10s loop']],
    [{ width: 2560, height: 1080, fps: 50, duration: 120 }, ['2560 × 1080', '2.37:1', '50 fps', '120s loop']],
    [{ pattern: 'led', width: 1920, height: 1024 }, ['15 × 8 panels of 128 × 128px', '1920 × 1024', '1.88:1', '25 fps', '10s loop']],
    // The stored panel values, not the drawn minimums.
    [{ pattern: 'led', panelsX: 0, panelW: 4 }, ['0 × 8 panels of 4 × 128px', '1920 × 1080', '16:9', '25 fps', '10s loop']],
    // Broadcast rates as people write them.
    [{ fps: 29.97 }, ['1920 × 1080', '16:9', '29.97 fps', '10s loop']],
    [{ fps: 23.976 }, ['1920 × 1080', '16:9', '23.976 fps', '10s loop']],
    [{ fps: 59.9400599 }, ['1920 × 1080', '16:9', '59.94 fps', '10s loop']],
  ] as Array<[Partial<Card>, string[]]>)('%j → %j', (overrides, items) => {
    expect(infoItems(makeCard(overrides))).toEqual(items);
  });
});

describe('drawInfo', () => {
  it('writes the default card on one line of 34.56 px type centred at y = 988.2', () => {
    const { hitboxes, lines, fs, texts } = drawWith(drawInfo, {});
    expect(lines).toEqual(['1920 × 1080   16:9   25 fps   10s loop']);
    expect(fs).toBeCloseTo(34.56, 9);
    expect(texts[0]!.state.font).toBe(`600 ${0.032 * 1080}px ${sansStack}`);
    expect(texts[0]!.args.slice(1)).toEqual([960, expect.closeTo(988.2, 9)]);
    const [x, y, w, h] = hitboxes[0]!.bbox;
    expect(hitboxes[0]!.key).toBe('info');
    expect(h).toBeCloseTo(72.576, 9);
    expect(y + h / 2).toBeCloseTo(988.2, 9);
    expect(w).toBeCloseTo(38 * 0.6 * 34.56 + 2 * 19.44, 9);
    expect(x + w / 2).toBeCloseTo(960, 9);
  });

  it.each([
    {
      name: 'an LED card wraps the items that do not fit 0.92·W onto a second line',
      card: { pattern: 'led' as const, width: 800, height: 600 },
      lines: ['15 × 8 panels of 128 × 128px   800 × 600   4:3   25 fps', '10s loop'],
      fs: 19.2,
    },
    {
      name: 'infoSize 2.5 on 1920 × 1080 wraps at 86.4 px without shrinking',
      card: { infoSize: 2.5 },
      lines: ['1920 × 1080   16:9   25 fps', '10s loop'],
      fs: 86.4,
    },
    {
      name: 'an item wider than 0.92·W stands alone and the whole text shrinks to fit it',
      card: { pattern: 'led' as const, width: 320, height: 240, infoSize: 2.5 },
      lines: ['15 × 8 panels of 128 × 128px', '320 × 240   4:3   25 fps', '10s loop'],
      fs: (19.2 * (0.92 * 320)) / (28 * 0.6 * 19.2),
    },
    {
      name: 'infoSize 0.5 halves the type',
      card: { infoSize: 0.5 },
      lines: ['1920 × 1080   16:9   25 fps   10s loop'],
      fs: 17.28,
    },
    ...[0, -1, Number.NaN, 'big' as unknown as number].map((infoSize) => ({
      name: `infoSize ${String(infoSize)} reads as factor 1`,
      card: { infoSize },
      lines: ['1920 × 1080   16:9   25 fps   10s loop'],
      fs: 34.56,
    })),
  ])('$name', ({ card, lines: expected, fs: expectedFs }) => {
    const c = makeCard(card);
    const M = Math.min(c.width, c.height);
    const { hitboxes, lines, fs, texts } = drawWith(drawInfo, card);
    expect(lines).toEqual(expected);
    expect(fs).toBeCloseTo(expectedFs, 9);
    const widest = Math.max(...expected.map((l) => l.length)) * 0.6 * fs;
    expect(widest).toBeLessThanOrEqual(0.92 * c.width + 1e-9);
    const lh = 1.35 * fs;
    expect(hitboxes[0]!.bbox[3]).toBeCloseTo(expected.length * lh + 2 * 0.012 * M, 9);
    expect(texts.map((t) => t.args[2] as number)).toEqual(
      expected.map((_, i) => expect.closeTo(0.915 * c.height + (i - (expected.length - 1) / 2) * lh, 6)),
    );
  });

  it('fills lines greedily, never splitting an item', () => {
    const measure = { measureText: (text: string) => ({ width: text.length }) as TextMetrics };
    expect(fillLines(measure, ['aaaa', 'bb', 'cccccccccc', 'd'], 9)).toEqual(['aaaa   bb', 'cccccccccc', 'd']);
    expect(fillLines(measure, ['aaaa', 'bb'], 8)).toEqual(['aaaa', 'bb']);
  });

  it('follows its anchor', () => {
    const { hitboxes } = drawWith(drawInfo, {}, { x: 0.25, y: 0.1 });
    const [x, y, w, h] = hitboxes[0]!.bbox;
    expect([x + w / 2, y + h / 2]).toEqual([expect.closeTo(480, 9), expect.closeTo(108, 9)]);
  });
});

describe('drawTitle', () => {
  it.each([
    { title: 'STAGE LEFT WALL', lines: ['STAGE LEFT WALL'] },
    { title: 'STAGE\nLEFT', lines: ['STAGE', 'LEFT'] },
    { title: 'A\n\nB', lines: ['A', '', 'B'] },
  ])('$title: 49.68 px bold, line height 62.1, centred at (960, 84.24)', ({ title, lines: expected }) => {
    const { hitboxes, lines, fs, texts } = drawWith(drawTitle, { title });
    expect(lines).toEqual(expected);
    expect(fs).toBeCloseTo(49.68, 9);
    expect(texts[0]!.state.font).toBe(`700 ${0.046 * 1080}px ${sansStack}`);
    const n = expected.length;
    expect(texts.map((t) => t.args.slice(1))).toEqual(expected.map((_, i) => [960, expect.closeTo(84.24 + (i - (n - 1) / 2) * 62.1, 6)]));
    expect(hitboxes).toHaveLength(1);
    expect(hitboxes[0]!.key).toBe('title');
    const [, y, , h] = hitboxes[0]!.bbox;
    expect(h).toBeCloseTo(n * 62.1 + 2 * 12.96, 9);
    expect(y + h / 2).toBeCloseTo(84.24, 9);
  });

  it('is neither wrapped nor shrunk when wider than the card', () => {
    const title = 'X'.repeat(100);
    const { lines, fs, hitboxes } = drawWith(drawTitle, { title });
    expect(lines).toEqual([title]);
    expect(fs).toBeCloseTo(49.68, 9);
    expect(hitboxes[0]!.bbox[2]).toBeGreaterThan(1920);
  });

  it('draws nothing and pushes no hitbox for an empty title', () => {
    const { rc, hitboxes } = drawWith(drawTitle, { title: '' });
    expect(rc.calls).toEqual([]);
    expect(hitboxes).toEqual([]);
  });
});
