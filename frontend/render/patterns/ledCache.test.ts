import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setTileFactory, type TileCanvas, type TileFactory } from '../canvas';
import { makeCard, type Card } from '../card';
import { renderCard } from '../renderCard';
import type { RenderOptions } from '../options';
import { RecordingContext, RecordingTile } from '../testing/recordingContext';
import { clearLedCache, ledCache, ledCacheUse } from './ledCache';

// Which frames copy a kept drawing of the background and LED map, and that a
// card differing in anything the layer shows never gets another's layer.
// (That a copy has the drawing's very pixels is checked in the browser.)

let tiles: RecordingTile[] = [];
let onTile: (() => void) | undefined;
let previous: TileFactory;
const defaults = { ...ledCache };
beforeAll(() => {
  previous = setTileFactory((w, h) => {
    const tile = new RecordingTile(w, h);
    tile.context.keepCalls = false;
    tiles.push(tile);
    onTile?.();
    return tile as unknown as TileCanvas;
  });
});
afterAll(() => setTileFactory(previous));
beforeEach(() => { tiles = []; onTile = undefined; clearLedCache(); });
afterEach(() => { Object.assign(ledCache, defaults); vi.restoreAllMocks(); });

/** 128 × 128 panels drawn 8 px on a 1024 px card. */
const led = (extra: Partial<Card> = {}): Card => makeCard({ pattern: 'led', panelW: 1, panelH: 1, panelsX: 4096, panelsY: 4096, width: 1024, height: 1024, ...extra });

interface Frame { canvas?: [number, number]; translate?: [number, number]; scale?: number; alpha?: number; options?: RenderOptions; }

/** Draws one frame; tells whether the layer was copied in, and at which point. */
function frame(card: Card, f: Frame = {}): { copied: number[] | undefined; fillTexts: number } {
  const [w, h] = f.canvas ?? [card.width, card.height];
  const rc = new RecordingContext({ width: w, height: h });
  if (f.translate) rc.translate(...f.translate);
  if (f.scale) rc.scale(f.scale, f.scale);
  if (f.alpha !== undefined) rc.globalAlpha = f.alpha;
  renderCard(rc.asCanvas2D(), card, 0, f.options ?? {});
  const copies = rc.ops('drawImage');
  return { copied: copies[0]?.args.slice(1) as number[] | undefined, fillTexts: rc.ops('fillText').length };
}

describe('kept LED layer', () => {
  it('is drawn once and copied in on later frames, at whole pixels, with no panel drawn again', () => {
    const card = led();
    for (let i = 0; i < 3; i++) expect(frame(card).copied).toEqual([0, 0]);
    expect(tiles).toHaveLength(1);
    expect([tiles[0]!.width, tiles[0]!.height]).toEqual([1024, 1024]);
    // The panels' labels went into the layer, not onto the canvas.
    expect(tiles[0]!.context.counts.get('fillText')).toBeGreaterThanOrEqual(2 * 128 * 128);
    expect(frame(card).fillTexts).toBeLessThan(20);
  });

  it.each<[string, Partial<Card>]>([
    ['background', { bg: 'grey' }],
    ['background colour', { bg: 'custom', bgColor: '#203040' }],
    ['foreground colour', { fgColor: '#ffe000' }],
    ['accent colour', { accentColor: '#ff00aa' }],
    ['panel colour A', { panelColorA: '#3070c0' }],
    ['panel colour B', { panelColorB: '#3070c0' }],
    ['panel width', { panelW: 9 }],
    ['panel height', { panelH: 9 }],
    ['panels across', { panelsX: 100 }],
    ['panels down', { panelsY: 100 }],
    ['card width', { width: 1100 }],
    ['card height', { height: 1100 }],
  ])('a changed %s draws a new layer', (_name, change) => {
    frame(led());
    const changed = led(change);
    expect(frame(changed, { canvas: [1024, 1024] }).copied).toEqual([0, 0]);
    expect(tiles).toHaveLength(2);
    const fills = tiles[1]!.context;
    expect(fills.counts.get('fillText')).toBeGreaterThan(0);
    // And back: the first card's layer again, not the changed one's.
    frame(led());
    expect(tiles).toHaveLength(2);
    expect(ledCacheUse().layers).toBe(2);
  });

  it('keeps the layer over changed overlays (pictures stay out of the key); a changed title is another card', () => {
    frame(led());
    const img = { width: 4, height: 4 } as unknown as NonNullable<Card['overlays'][number]['img']>;
    const overlays: Card['overlays'] = [{ id: 1, type: 'image', x: 0.5, y: 0.5, img, dataURL: 'data:image/png;base64,AAAA' }];
    expect(frame(led({ overlays })).copied).toEqual([0, 0]);
    expect(tiles).toHaveLength(1);
    frame(led({ title: 'CAM 2' }));
    expect(tiles).toHaveLength(2);
  });

  it.each<[string, Card, Frame]>([
    ['scaled to a half', led(), { canvas: [512, 512], scale: 0.5 }],
    ['at a half-pixel offset', led(), { canvas: [1000, 1000], translate: [-0.5, 0] }],
    ['at half opacity', led(), { alpha: 0.5 }],
    ['under a clip edge across pixels', led(), { options: { clipCutsPixels: true } }],
    ['on a canvas larger than the card, unclipped', led(), { canvas: [1100, 1100] }],
    ['moved right on a canvas of its size, unclipped', led(), { translate: [3, 0] }],
    ['with fewer panels on the canvas than it pays for (61 × 61)', led({ panelW: 17, panelH: 17 }), {}],
  ])('is not used %s: the map is drawn', (_name, card, f) => {
    expect(frame(card, f).copied).toBeUndefined();
    expect(tiles).toHaveLength(0);
  });

  it('is used for a card clipped to itself on a larger canvas, for the part on the canvas', () => {
    const f: Frame = { canvas: [1920, 1080], translate: [1200, -100], options: { clippedToCard: true } };
    expect(frame(led(), f).copied).toEqual([0, 100]);
    expect(frame(led(), f).copied).toEqual([0, 100]);
    expect(tiles.map((t) => [t.width, t.height])).toEqual([[720, 924]]);
  });

  it('keeps two layers at most, and no more pixels than allowed, the least recently used going first', () => {
    const [a, b, c] = [led(), led({ fgColor: '#ff0000' }), led({ fgColor: '#00ff00' })];
    frame(a); frame(b); frame(a); frame(c);
    expect(ledCacheUse()).toEqual({ layers: 2, area: 2 * 1024 * 1024 });
    frame(a); frame(c);
    expect(tiles).toHaveLength(3);
    frame(b);
    expect(tiles).toHaveLength(4);

    clearLedCache();
    ledCache.totalArea = 1.5 * 1024 * 1024;
    frame(a); frame(b);
    expect(ledCacheUse().layers).toBe(1);
    ledCache.layerArea = 1024 * 1023;
    expect(frame(c).copied).toBeUndefined();
  });

  it('lets go of layers unused for a while', () => {
    let now = 1000;
    vi.spyOn(performance, 'now').mockImplementation(() => now);
    frame(led());
    now += ledCache.idleMs + 1;
    frame(led({ fgColor: '#ff0000' }));
    expect(ledCacheUse().layers).toBe(1);
    frame(led());
    expect(tiles).toHaveLength(3);
  });

  it('counts a layer idle from after its drawing, which can take long', () => {
    let now = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => now);
    // The layer takes 0.8 of the idle time to draw; the next frame comes 0.5 after.
    onTile = () => { now += 0.8 * ledCache.idleMs; };
    frame(led());
    now += 0.5 * ledCache.idleMs;
    frame(led());
    expect(tiles).toHaveLength(1);
  });
});
