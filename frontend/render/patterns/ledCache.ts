// The background and LED map of a card with many panels, kept drawn off
// screen. They do not change with time, yet every panel's cross and labels
// cost a draw call, so a playing preview or an export would redraw thousands
// of them each frame. Where a copy gives the very pixels of the drawing, the
// kept layer is copied instead.
import { makeTileCanvas, type Canvas2D, type TileCanvas } from '../canvas';
import type { Card } from '../card';
import type { RenderOptions } from '../options';
import { drawsWholePixels } from '../visible';

/**
 * From how many panels on the canvas the layer is kept, how many layers and
 * how many pixels in all (about 64 MB each at 4096²), and after how long
 * unused a layer is let go. Tests change them.
 */
export const ledCache = { fromPanels: 4096, layers: 2, layerArea: 4096 * 4096, totalArea: 2 * 4096 * 4096, idleMs: 30_000 };

interface Layer {
  key: string;
  image: CanvasImageSource;
  area: number;
  usedAt: number;
}

// Most recently used first.
const layers: Layer[] = [];

/** Lets every kept layer go. */
export function clearLedCache(): void {
  layers.length = 0;
}

/** How many layers are kept, and their pixels in all. */
export function ledCacheUse(): { layers: number; area: number } {
  return { layers: layers.length, area: layers.reduce((sum, l) => sum + l.area, 0) };
}

interface Introspectable {
  canvas?: { width: number; height: number } | null;
  getTransform?: () => Pick<DOMMatrix, 'e' | 'f'>;
}

const now = (): number => (typeof performance === 'undefined' ? Date.now() : performance.now());

/**
 * Draws the card's background and LED map (`drawBase`, in the card's space)
 * by copying a kept drawing of them, made on first use, and returns true; or
 * returns false, drawing nothing, where a copy might differ from drawing them
 * or would not pay.
 *
 * The copy is exact where the layer covers whole pixels with opaque colour
 * (an opaque background on a card of whole pixels) and lands on whole pixels
 * unchanged (a whole-pixel translation, full opacity, plain compositing, no
 * clip edge across pixels), and where nothing the map draws past the card's
 * edge can show: the canvas lies inside the card, or the caller has clipped
 * to the card (`clippedToCard`).
 */
export function drawCachedLedBase(s: Canvas2D, card: Card, background: string, options: RenderOptions,
  drawBase: (s: Canvas2D) => void): boolean {
  const W = card.width, H = card.height;
  if (card.pattern !== 'led' || options.clipCutsPixels === true) return false;
  if (!Number.isInteger(W) || !Number.isInteger(H) || !/^#[0-9a-f]{6}$/i.test(background)) return false;
  const c = s as Canvas2D & Introspectable;
  if (!c.canvas || !drawsWholePixels(s)) return false;
  const { e, f } = c.getTransform!();
  const { width: cw, height: ch } = c.canvas;
  const inside = e <= 0 && f <= 0 && cw - e <= W && ch - f <= H;
  if (!inside && options.clippedToCard !== true) return false;

  // The part of the card on the canvas, in the card's space.
  const x0 = Math.max(0, -e), y0 = Math.max(0, -f);
  const x1 = Math.min(W, cw - e), y1 = Math.min(H, ch - f);
  const area = (x1 - x0) * (y1 - y0);
  if (x1 <= x0 || y1 <= y0 || area > ledCache.layerArea || area > ledCache.totalArea) return false;
  if (panelsWithin(card, x0, y0, x1, y1) < ledCache.fromPanels) return false;

  // Everything of the card but its overlays (pictures among them) goes in the
  // key: the layer is kept for this very card, never for a changed one.
  const key = JSON.stringify([x0, y0, x1, y1, background, { ...card, overlays: undefined }]);
  const time = now();
  for (let i = layers.length - 1; i >= 0; i--) if (time - layers[i]!.usedAt > ledCache.idleMs) layers.splice(i, 1);

  let layer = layers.find((l) => l.key === key);
  if (layer) {
    layers.splice(layers.indexOf(layer), 1);
  } else {
    const canvas = offscreen(x1 - x0, y1 - y0);
    const ctx = canvas?.getContext('2d') as unknown as Canvas2D | null | undefined;
    if (!canvas || !ctx || typeof ctx.drawImage !== 'function' || typeof ctx.translate !== 'function') return false;
    ctx.translate(-x0, -y0);
    drawBase(ctx);
    while (layers.length >= ledCache.layers || (layers.length > 0 && ledArea() + area > ledCache.totalArea)) layers.pop();
    layer = { key, image: canvas as unknown as CanvasImageSource, area, usedAt: time };
  }
  layers.unshift(layer);

  // One-to-one on whole pixels: no smoothing comes into it.
  s.imageSmoothingEnabled = false;
  s.drawImage(layer.image, x0, y0);
  s.imageSmoothingEnabled = true;
  // Idle from now on: drawing a large layer can take seconds.
  layer.usedAt = now();
  return true;
}

/** An off-screen canvas, or none where the platform has none (Node, say). */
function offscreen(width: number, height: number): TileCanvas | undefined {
  try {
    return makeTileCanvas(width, height);
  } catch {
    return undefined;
  }
}

function ledArea(): number {
  return layers.reduce((sum, l) => sum + l.area, 0);
}

/** How many of the map's panels reach into x0–x1, y0–y1 of the card. */
function panelsWithin(card: Card, x0: number, y0: number, x1: number, y1: number): number {
  const pw = Math.max(8, card.panelW), ph = Math.max(8, card.panelH);
  const cols = Math.min(Math.max(1, card.panelsX), Math.ceil(x1 / pw)) - Math.floor(x0 / pw);
  const rows = Math.min(Math.max(1, card.panelsY), Math.ceil(y1 / ph)) - Math.floor(y0 / ph);
  return Math.max(0, cols) * Math.max(0, rows);
}
