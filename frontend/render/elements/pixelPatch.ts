import type { Canvas2D, TileCanvas } from '../canvas';
import type { Anchor, AnchorKey } from '../card';
import { makeTileCanvas } from '../canvas';
import { hexToRgba } from '../colour';
import { roundHalfUp } from '../geometry';
import { pushHitbox } from '../hitboxes';

export type PixelTileName = 'checker1' | 'checker2' | 'vlines' | 'hlines';

/** Each tile: its size and the white rectangles [x, y, w, h] drawn on black. */
const tileSpecs: Record<PixelTileName, { size: number; white: Array<[number, number, number, number]> }> = {
  checker1: { size: 2, white: [[0, 0, 1, 1], [1, 1, 1, 1]] },
  checker2: { size: 4, white: [[0, 0, 2, 2], [2, 2, 2, 2]] },
  vlines: { size: 2, white: [[0, 0, 1, 2]] },
  hlines: { size: 2, white: [[0, 0, 2, 1]] },
};

const tileNames = Object.keys(tileSpecs) as PixelTileName[];

/** The process-wide tile cache; filled at the first patch drawn and kept. */
export const pixelTiles: Partial<Record<PixelTileName, TileCanvas>> = {};

/** Makes one tile: an off-screen canvas filled black with its white pixels. */
export function makePixelTile(name: PixelTileName): TileCanvas {
  const { size, white } = tileSpecs[name];
  const tile = makeTileCanvas(size, size);
  const ctx = tile.getContext('2d');
  if (ctx) {
    ctx.fillStyle = '#000000';
    ctx.fillRect(0, 0, size, size);
    ctx.fillStyle = '#ffffff';
    for (const [x, y, w, h] of white) ctx.fillRect(x, y, w, h);
  }
  return tile;
}

function ensureTiles(): Record<PixelTileName, TileCanvas> {
  for (const name of tileNames) pixelTiles[name] ??= makePixelTile(name);
  return pixelTiles as Record<PixelTileName, TileCanvas>;
}

export function drawPixelPatch(s: Canvas2D, W: number, H: number, M: number, fg: string, key: AnchorKey, anchor: Anchor): void {
  const S = roundHalfUp((0.11 * M) / 4) * 4;
  const q = S / 2;
  // Centred on the anchor, then snapped so the corner sits on a multiple of 4:
  // the patterns repeat from the card's origin, so every quadrant then starts
  // with its tile's first pixel and the patch looks the same wherever it is.
  const x0 = roundHalfUp((anchor.x * W - q) / 4) * 4;
  const y0 = roundHalfUp((anchor.y * H - q) / 4) * 4;
  pushHitbox(key, [x0, y0, S, S]);
  // A card too small for a patch (M of 18 px or less) has nothing to show.
  if (S === 0) return;

  const tiles = ensureTiles();
  const quadrants: Array<[PixelTileName, number, number]> = [
    ['checker1', x0, y0],
    ['vlines', x0 + q, y0],
    ['hlines', x0, y0 + q],
    ['checker2', x0 + q, y0 + q],
  ];
  s.save();
  s.imageSmoothingEnabled = false;
  for (const [name, x, y] of quadrants) {
    const pattern = s.createPattern(tiles[name] as unknown as CanvasImageSource, 'repeat');
    if (!pattern) continue;
    s.fillStyle = pattern;
    s.fillRect(x, y, q, q);
  }
  s.restore();

  s.strokeStyle = hexToRgba(fg, 0.8);
  s.lineWidth = 1;
  s.strokeRect(x0 + 0.5, y0 + 0.5, S - 1, S - 1);
}
