// The pipeline with its real layers: hit boxes, caller state, the record left
// untouched, and hand-edited records drawn without garbage.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { RecordingContext, RecordingTile } from './testing/recordingContext';
import { makeCard, type Card, type Hitbox } from './card';
import { renderCard } from './renderCard';
import { setTileFactory, type TileFactory, type TileCanvas } from './canvas';

let previousFactory: TileFactory;
beforeAll(() => { previousFactory = setTileFactory((w, h) => new RecordingTile(w, h) as unknown as TileCanvas); });
afterAll(() => { setTileFactory(previousFactory); });

const image = { width: 400, height: 200 } as unknown as NonNullable<Card['overlays'][number]['img']>;

const everything = (): Partial<Card> => ({
  showSafe: true, showPixelCheck: true, showLevels: true, showFocusStars: true, syncFlash: true,
  title: 'STAGE LEFT\nWALL', animation: 'swipe',
  overlays: [
    { id: 1, type: 'text', x: 0.5, y: 0.3, text: 'SAMPLE TEXT', size: 0.05, color: '#ffffff', rot: 30, opacity: 0.5, bgOn: true },
    { id: 2, type: 'image', x: 0.5, y: 0.7, scale: 0.15, img: image, rot: -90 },
  ],
});

function render(card: Card, time = 0, hitboxes: Hitbox[] = []) {
  const ctx = new RecordingContext();
  renderCard(ctx.asCanvas2D(), card, time, { hitboxes, showSelection: true, selectedId: 1 });
  return { ctx, keys: hitboxes.map((h) => h.key), hitboxes };
}

describe('hit boxes', () => {
  it('come in drawing order, one per anchored element drawn', () => {
    expect(render(makeCard(everything())).keys).toEqual([
      'colorBars', 'ramp', 'pixelL', 'pixelR', 'levelsL', 'levelsR', 'motion', 'counter', 'info', 'title',
    ]);
  });

  it('leave out the standard elements over a full-field pattern', () => {
    expect(render(makeCard({ pattern: 'ebu', showGrid: true, showCounter: true })).keys).toEqual(['motion', 'counter', 'info']);
  });

  it('end up empty when no anchored element is drawn, whatever the list held', () => {
    const stale: Hitbox[] = [{ key: 'info', bbox: [0, 0, 10, 10] }];
    const card = makeCard({ showColorBars: false, showRamp: false, showMotion: false, showCounter: false, showInfo: false });
    expect(render(card, 0, stale).hitboxes).toEqual([]);
  });

  it('follow a stored anchor: the counter box centred at (0.25·W, 0.75·H)', () => {
    const { hitboxes } = render(makeCard({ layout: { counter: { x: 0.25, y: 0.75 } } }));
    const counter = hitboxes.find((h) => h.key === 'counter')!.bbox;
    expect(counter[0] + counter[2] / 2).toBeCloseTo(480, 9);
    expect(counter[1] + counter[3] / 2).toBeCloseTo(810, 9);
    const bars = hitboxes.find((h) => h.key === 'colorBars')!.bbox;
    expect(bars.map((v) => Math.round(v * 1e6) / 1e6)).toEqual([268.8, 145.8, 1382.4, 97.2]);
  });
});

describe('caller state', () => {
  const cases: Array<[string, Partial<Card>]> = [
    ['default', {}],
    ['every element', everything()],
    ['smpte', { ...everything(), pattern: 'smpte' }],
    ['ebu', { pattern: 'ebu' }],
    ['led', { ...everything(), pattern: 'led', animation: 'bounce' }],
    ['vsweep', { animation: 'vsweep' }],
    ['perimeter', { animation: 'perimeter' }],
  ];

  it.each(cases)('is as on entry after a %s card drawn inside a translated, clipped caller', (_name, overrides) => {
    const ctx = new RecordingContext();
    ctx.save();
    ctx.translate(100, 50);
    ctx.rotate(0.3);
    ctx.beginPath();
    ctx.rect(0, 0, 500, 300);
    ctx.clip();
    ctx.fillStyle = '#abcdef';
    ctx.strokeStyle = '#fedcba';
    ctx.lineWidth = 7;
    ctx.font = '700 11px serif';
    ctx.textAlign = 'right';
    ctx.textBaseline = 'bottom';
    ctx.globalAlpha = 0.4;
    ctx.imageSmoothingEnabled = false;
    ctx.setLineDash([3, 2]);
    const before = ctx.snapshot();
    const depth = ctx.depth;
    renderCard(ctx.asCanvas2D(), makeCard(overrides), 2.5, { showSelection: true, selectedId: 1 });
    expect(ctx.depth).toBe(depth);
    expect(ctx.snapshot()).toEqual(before);
    // The card is drawn in the caller's coordinate space.
    const firstFill = ctx.calls.find((c) => c.op === 'fillRect')!;
    expect(firstFill.state.transform).toEqual(before.transform);
    expect(firstFill.state.globalAlpha).toBe(0.4);
    // A dash or smoothing setting left by the caller does not reach the card's lines and images.
    expect(firstFill.state.lineDash).toEqual([]);
    expect(firstFill.state.imageSmoothingEnabled).toBe(true);
  });
});

describe('the card record', () => {
  it('is left unchanged apart from the bounds of the overlays drawn', () => {
    const card = makeCard(everything());
    const before = structuredClone({ ...card, overlays: card.overlays.map(({ img: _img, _bbox, ...rest }) => rest) });
    render(card);
    const after = { ...card, overlays: card.overlays.map(({ img: _img, _bbox, ...rest }) => rest) };
    expect(after).toEqual(before);
    expect(card.overlays.every((o) => Array.isArray(o._bbox))).toBe(true);
  });
});

describe('hand-edited records', () => {
  const broken = {
    width: '1280', height: 'tall', fps: 'fast', duration: -3, countDown: 'sometimes',
    pattern: 42, panelW: 'wide', panelsX: null, bg: 'custom', bgColor: 'rebeccapurple',
    fgColor: 'white', accentColor: '#GGGGGG', gridSize: -100, infoSize: 'big',
    showGrid: 'yes', showSafe: 1, showPixelCheck: true, showLevels: true, showFocusStars: true, syncFlash: true,
    title: { text: 'x' }, overlays: { 0: 'a' }, layout: { counter: { x: 'middle', y: 0.5 }, info: 'top' },
    animation: 'swipe', animAngle: 'north',
  };

  it.each([
    ['broken fields', broken],
    ['broken fields on an LED map', { ...broken, pattern: 'led' }],
    ['an empty record', {}],
    ['anchors far off the card', { layout: { colorBars: { x: 1e308, y: -1e308 }, ramp: { x: -1e308, y: 1e308 }, counter: { x: 1e300, y: 0.5 } } }],
  ])('draw %s with valid colours and finite numbers only', (_name, fields) => {
    const ctx = new RecordingContext();
    expect(() => renderCard(ctx.asCanvas2D(), fields as unknown as Card, Number.POSITIVE_INFINITY, {})).not.toThrow();
    for (const c of ctx.calls) {
      for (const a of c.args) if (typeof a === 'number') expect(Number.isFinite(a), `${c.op} ${JSON.stringify(c.args)}`).toBe(true);
      if (c.op === 'set:fillStyle' || c.op === 'set:strokeStyle') {
        const v = c.args[0];
        if (typeof v === 'string') expect(v).toMatch(/^(#[0-9a-f]{6}|rgba?\(\d+, ?\d+, ?\d+(, ?[\d.]+)?\))$/);
      }
    }
    expect(ctx.depth).toBe(0);
  });
});
