// The LED panel map: a chessboard of panels anchored at the card's top-left
// corner, each with its frame, centre cross, coordinates, running number and
// accent corner pixels, and a frame round the whole map.
import type { Canvas2D } from '../canvas';
import { cardDefaults, type Card } from '../card';
import { hexToRgba } from '../colour';
import { monoStack } from '../fonts';
import { drawsWholePixels, visibleBox } from '../visible';
import { fillChessboard, fillCorners, fillFrames, type PanelBlock } from './ledStripes';

/**
 * From how many panels on the canvas the panel fills, frames and corner
 * pixels are drawn in stripes (when the canvas draws in whole pixels). Below it they are
 * drawn panel by panel, which costs as little there. Tests set it to compare
 * the two ways.
 */
export const ledStripes = { fromPanels: 256 };

type LedFields = Pick<Card, 'width' | 'height' | 'panelW' | 'panelH' | 'panelsX' | 'panelsY' | 'panelColorA' | 'panelColorB'>;

export function drawLedMap(s: Canvas2D, card: LedFields, fg: string, accent: string, clipCutsPixels = false): void {
  const pw = Math.max(8, card.panelW);
  const ph = Math.max(8, card.panelH);
  const nx = Math.max(1, card.panelsX);
  const ny = Math.max(1, card.panelsY);
  const unit = Math.min(pw, ph);
  const colourA = card.panelColorA || cardDefaults.panelColorA;
  const colourB = card.panelColorB || cardDefaults.panelColorB;

  // Panels past the card's edge are cut off by it, and panels off the canvas
  // cannot be seen, so only those that reach into both are drawn: columns
  // c0 up to c1 and rows r0 up to r1. Panels never overlap, so each mark is
  // drawn for all panels in one pass (one style and font change per pass,
  // one path per stroke) with the same pixels as panel by panel.
  const seen = visibleBox(s, card.width, card.height, 2);
  const c0 = Math.max(0, Math.floor(seen.x0 / pw)), c1 = Math.min(nx, Math.ceil(card.width / pw), Math.ceil(seen.x1 / pw));
  const r0 = Math.max(0, Math.floor(seen.y0 / ph)), r1 = Math.min(ny, Math.ceil(card.height / ph), Math.ceil(seen.y1 / ph));

  // Many panels: the fills, frames and corner pixels, which cover whole
  // pixels, go in stripes across the block (ledStripes.ts), with the same
  // pixels. That needs every pixel painted whole: a stroked frame covers its
  // corner pixels in part, and only opaque corner squares painted whole over
  // them hide it; so no translucency, no clip edge across pixels. The centre
  // crosses (anti-aliased) and the labels (text) stay per panel.
  const block: PanelBlock = { pw, ph, c0, c1, r0, r1 };
  const panels = Math.max(0, c1 - c0) * Math.max(0, r1 - r0);
  const striped = panels > 0 && panels >= ledStripes.fromPanels && !clipCutsPixels && drawsWholePixels(s);

  if (striped) {
    fillChessboard(s, block, colourA, colourB);
  } else {
    for (const odd of [0, 1]) {
      s.fillStyle = odd ? colourB : colourA;
      for (let r = r0; r < r1; r++) {
        // The first column from c0 whose colour this pass paints.
        for (let c = c0 + ((c0 + r + odd) % 2); c < c1; c += 2) s.fillRect(c * pw, r * ph, pw, ph);
      }
    }
  }

  s.lineWidth = 1;
  s.strokeStyle = hexToRgba(fg, 0.7);
  if (striped) {
    s.fillStyle = s.strokeStyle;
    fillFrames(s, block);
  } else {
    s.beginPath();
    for (let r = r0; r < r1; r++) {
      for (let c = c0; c < c1; c++) s.rect(c * pw + 0.5, r * ph + 0.5, pw - 1, ph - 1);
    }
    s.stroke();
  }

  const g = 0.1 * unit;
  s.strokeStyle = hexToRgba(fg, 0.45);
  s.beginPath();
  for (let r = r0; r < r1; r++) {
    for (let c = c0; c < c1; c++) {
      const mx = c * pw + pw / 2, my = r * ph + ph / 2;
      s.moveTo(mx - g, my);
      s.lineTo(mx + g, my);
      s.moveTo(mx, my - g);
      s.lineTo(mx, my + g);
    }
  }
  s.stroke();

  s.fillStyle = fg;
  s.font = `700 ${0.2 * unit}px ${monoStack}`;
  s.textAlign = 'center';
  s.textBaseline = 'middle';
  for (let r = r0; r < r1; r++) {
    for (let c = c0; c < c1; c++) {
      s.fillText(`${c + 1}-${r + 1}`, c * pw + pw / 2, r * ph + ph / 2 - 0.16 * unit);
    }
  }

  s.fillStyle = hexToRgba(fg, 0.6);
  s.font = `500 ${0.1 * unit}px ${monoStack}`;
  s.textAlign = 'left';
  s.textBaseline = 'top';
  for (let r = r0; r < r1; r++) {
    for (let c = c0; c < c1; c++) {
      s.fillText(String(r * nx + c + 1), c * pw + 0.05 * unit, r * ph + 0.04 * unit);
    }
  }

  // Corner pixels go over the panel frames.
  s.fillStyle = accent;
  if (striped) {
    fillCorners(s, block);
  } else {
    s.beginPath();
    for (let r = r0; r < r1; r++) {
      for (let c = c0; c < c1; c++) {
        const x = c * pw, y = r * ph;
        s.rect(x, y, 2, 2);
        s.rect(x + pw - 2, y, 2, 2);
        s.rect(x, y + ph - 2, 2, 2);
        s.rect(x + pw - 2, y + ph - 2, 2, 2);
      }
    }
    s.fill();
  }

  s.strokeStyle = fg;
  s.strokeRect(0.5, 0.5, nx * pw - 1, ny * ph - 1);
}

/**
 * Sets the drawing state drawLedMap leaves behind (its last style, width and
 * font), for where a copy of its drawing stands in for it: the layers after
 * it then start from the same state.
 */
export function leaveLedMapState(s: Canvas2D, card: Pick<Card, 'panelW' | 'panelH'>, fg: string, accent: string): void {
  const unit = Math.min(Math.max(8, card.panelW), Math.max(8, card.panelH));
  s.lineWidth = 1;
  s.strokeStyle = fg;
  s.fillStyle = accent;
  s.font = `500 ${0.1 * unit}px ${monoStack}`;
  s.textAlign = 'left';
  s.textBaseline = 'top';
}
