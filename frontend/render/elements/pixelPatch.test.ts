import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { drawPixelPatch, makePixelTile, pixelTiles, type PixelTileName } from './pixelPatch';
import { setTileFactory, type TileFactory, type TileCanvas } from '../canvas';
import { RecordingPattern, RecordingTile } from '../testing/recordingContext';
import { rects, record } from './testUtil';

let made: RecordingTile[] = [];
let previous: TileFactory;

beforeEach(() => {
  for (const name of Object.keys(pixelTiles) as PixelTileName[]) delete pixelTiles[name];
  made = [];
  previous = setTileFactory((w, h) => {
    const tile = new RecordingTile(w, h);
    made.push(tile);
    return tile as unknown as TileCanvas;
  });
});
afterEach(() => setTileFactory(previous));

/** Paints a recording tile's fills onto a grid of 0 (black) / 1 (white) rows. */
function rasterise(tile: RecordingTile): number[][] {
  const grid = Array.from({ length: tile.height }, () => Array<number>(tile.width).fill(-1));
  for (const { box: [x, y, w, h], state } of rects(tile.context, 'fillRect')) {
    const value = state.fillStyle === '#ffffff' ? 1 : state.fillStyle === '#000000' ? 0 : -2;
    for (let r = y!; r < y! + h!; r++) for (let c = x!; c < x! + w!; c++) grid[r]![c] = value;
  }
  return grid;
}

describe('pixel tiles', () => {
  it.each<[PixelTileName, number[][]]>([
    ['checker1', [[1, 0], [0, 1]]],
    ['checker2', [[1, 1, 0, 0], [1, 1, 0, 0], [0, 0, 1, 1], [0, 0, 1, 1]]],
    ['vlines', [[1, 0], [1, 0]]],
    ['hlines', [[1, 1], [0, 0]]],
  ])('%s is black with white pixels %j', (name, pixels) => {
    const tile = makePixelTile(name) as unknown as RecordingTile;
    expect([tile.width, tile.height]).toEqual([pixels[0]!.length, pixels.length]);
    expect(rasterise(tile)).toEqual(pixels);
  });

  it('makes the four tiles once, on the first patch, and only the missing ones later', () => {
    expect(made).toHaveLength(0);
    record((s) => {
      drawPixelPatch(s, 1920, 1080, 1080, '#ffffff', 'pixelL', { x: 0.5, y: 0.5 });
      drawPixelPatch(s, 1920, 1080, 1080, '#ffffff', 'pixelR', { x: 0.5, y: 0.5 });
    });
    expect(made).toHaveLength(4);
    const kept = { ...pixelTiles };
    delete pixelTiles.vlines;
    record((s) => drawPixelPatch(s, 1920, 1080, 1080, '#ffffff', 'pixelL', { x: 0.5, y: 0.5 }));
    expect(made).toHaveLength(5);
    expect(made[4]!.width).toBe(2);
    expect(pixelTiles.checker1).toBe(kept.checker1);
    expect(pixelTiles.vlines).toBe(made[4]);
  });
});

describe('drawPixelPatch', () => {
  it.each([
    { name: 'pixelL default on 1920 × 1080', W: 1920, H: 1080, key: 'pixelL' as const, anchor: { x: 0.0421875, y: 0.5 }, box: [20, 480, 120, 120] },
    { name: 'pixelR default on 1920 × 1080', W: 1920, H: 1080, key: 'pixelR' as const, anchor: { x: 1 - 0.0421875, y: 0.5 }, box: [1780, 480, 120, 120] },
    { name: 'pixelL default on 3840 × 2160 (S 236)', W: 3840, H: 2160, key: 'pixelL' as const, anchor: { x: 0.0421875, y: 0.5 }, box: [44, 964, 236, 236] },
    { name: 'dragged corner snaps to a multiple of 4', W: 1920, H: 1080, key: 'pixelL' as const, anchor: { x: 0.3, y: 0.3 }, box: [516, 264, 120, 120] },
    // 0.11·1000/4 = 27.5 rounds up to 28; (98 − 56)/4 = 10.5 rounds up to 11.
    { name: 'halves round up in size and snap', W: 1000, H: 1000, key: 'pixelR' as const, anchor: { x: 0.098, y: 0.5 }, box: [44, 444, 112, 112] },
  ])('$name: box $box, quadrants, outline', ({ W, H, key, anchor, box }) => {
    const { rc, hitboxes } = record((s) => drawPixelPatch(s, W, H, Math.min(W, H), '#ffffff', key, anchor));
    expect(hitboxes).toEqual([{ key, bbox: box }]);
    const [x0, y0, S] = box as [number, number, number];
    const q = S / 2;
    const fills = rects(rc, 'fillRect').map((r) => {
      const pattern = r.state.fillStyle as RecordingPattern;
      return { tile: pattern.tile, repetition: pattern.repetition, box: r.box, smoothing: r.state.imageSmoothingEnabled };
    });
    expect(fills).toEqual([
      { tile: pixelTiles.checker1, repetition: 'repeat', box: [x0, y0, q, q], smoothing: false },
      { tile: pixelTiles.vlines, repetition: 'repeat', box: [x0 + q, y0, q, q], smoothing: false },
      { tile: pixelTiles.hlines, repetition: 'repeat', box: [x0, y0 + q, q, q], smoothing: false },
      { tile: pixelTiles.checker2, repetition: 'repeat', box: [x0 + q, y0 + q, q, q], smoothing: false },
    ]);
    // The smoothing change is bracketed; the outline comes after the restore.
    expect(rc.calls.map((c) => c.op).filter((op) => ['save', 'restore', 'fillRect', 'strokeRect'].includes(op))).toEqual(
      ['save', 'fillRect', 'fillRect', 'fillRect', 'fillRect', 'restore', 'strokeRect'],
    );
    expect(rects(rc, 'strokeRect').map((r) => [r.state.strokeStyle, r.state.lineWidth, r.state.imageSmoothingEnabled, ...r.box])).toEqual([
      ['rgba(255, 255, 255, 0.8)', 1, true, x0 + 0.5, y0 + 0.5, S - 1, S - 1],
    ]);
    expect(rc.depth).toBe(0);
  });

  it('on a card too small for a patch keeps the hitbox and draws nothing', () => {
    const { rc, hitboxes } = record((s) => drawPixelPatch(s, 16, 16, 16, '#ffffff', 'pixelL', { x: 0.5, y: 0.5 }));
    expect(hitboxes).toEqual([{ key: 'pixelL', bbox: [8, 8, 0, 0] }]);
    expect(rc.calls).toEqual([]);
  });
});
