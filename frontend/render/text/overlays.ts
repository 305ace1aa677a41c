import type { Surface } from '../surface';
import type { Bbox, Card, Overlay, OverlayImage } from '../card';
import type { RenderOptions } from '../options';
import { colourOr, sansStack } from '../shared';
import { widestLine } from './textBox';

// Overlay records may come from a hand-edited file, so every field is read
// tolerantly: a value of the wrong type falls back to what a new overlay has.
function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** Sizes must be positive: a canvas ignores a font of zero or negative size and flips a negative image. */
function positiveOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback;
}

/** A decoded picture and its own size in pixels. */
interface Picture { img: OverlayImage; width: number; height: number; }

/**
 * The overlay's picture when it is decoded and not empty. An <img> element's
 * width and height are its laid-out size once it is shown somewhere (a list
 * thumbnail, say), so its natural size gives the picture's own proportions.
 */
function decodedPicture(overlay: Overlay): Picture | undefined {
  const img = overlay.img;
  if (!img) return undefined;
  const natural = img as { naturalWidth?: unknown; naturalHeight?: unknown };
  const [width, height] = typeof natural.naturalWidth === 'number' && typeof natural.naturalHeight === 'number'
    ? [natural.naturalWidth, natural.naturalHeight]
    : [img.width, img.height];
  return width > 0 && height > 0 ? { img, width, height } : undefined;
}

/** Half-extents of the drawn box around the overlay's centre, before rotation. */
type HalfExtents = [number, number];

function drawTextOverlay(s: Surface, overlay: Overlay, H: number, fallbackColour: string): HalfExtents {
  const fs = positiveOr(overlay.size, 0.05) * H;
  s.font = `700 ${fs}px ${sansStack}`;
  s.textAlign = 'center';
  s.textBaseline = 'middle';
  const lines = (overlay.text == null ? '' : String(overlay.text)).split('\n');
  const n = lines.length;
  const lh = 1.15 * fs;
  const tw = widestLine(s, lines);
  const th = 1.3 * fs + (n - 1) * lh;

  let extents: HalfExtents = [tw / 2 + 8, th / 2];
  if (overlay.bgOn === true) {
    const bx = 0.35 * fs;
    const by = 0.2 * fs;
    s.fillStyle = colourOr(overlay.bgColor, '#000000');
    s.fillRect(-tw / 2 - bx, -th / 2 - by, tw + 2 * bx, th + 2 * by);
    extents = [tw / 2 + bx, th / 2 + by];
  }

  s.fillStyle = colourOr(overlay.color, fallbackColour);
  lines.forEach((line, i) => s.fillText(line, 0, (i - (n - 1) / 2) * lh));
  return extents;
}

function drawImageOverlay(s: Surface, overlay: Overlay, { img, width, height }: Picture, W: number): HalfExtents {
  const iw = positiveOr(overlay.scale, 0.15) * W;
  const ih = iw * (height / width);
  const m = overlay.bgOn === true ? 0.06 * iw : 0;
  if (overlay.bgOn === true) {
    s.fillStyle = colourOr(overlay.bgColor, '#000000');
    s.fillRect(-iw / 2 - m, -ih / 2 - m, iw + 2 * m, ih + 2 * m);
  }
  s.imageSmoothingEnabled = true;
  s.drawImage(img, -iw / 2, -ih / 2, iw, ih);
  return [iw / 2 + m, ih / 2 + m];
}

/** The upright rectangle enclosing a box of the given half-extents rotated by rho about (ox, oy). */
export function rotatedBounds(ox: number, oy: number, [hx, hy]: HalfExtents, rho: number): Bbox {
  const c = Math.abs(Math.cos(rho));
  const sn = Math.abs(Math.sin(rho));
  const ex = hx * c + hy * sn;
  const ey = hx * sn + hy * c;
  return [ox - ex, oy - ey, 2 * ex, 2 * ey];
}

/**
 * Texts and logos in list order, each rotated about its centre at its own
 * opacity. Sets `_bbox` on every overlay drawn; a logo still decoding is
 * skipped and keeps its old bounds.
 */
export function drawOverlays(s: Surface, card: Card, W: number, H: number, options: RenderOptions, accent: string): void {
  const overlays: unknown = card.overlays;
  if (!Array.isArray(overlays)) return;
  for (const overlay of overlays as Overlay[]) {
    if (overlay == null || typeof overlay !== 'object') continue;
    const picture = overlay.type === 'image' ? decodedPicture(overlay) : undefined;
    if (overlay.type !== 'text' && !picture) continue;

    const ox = numberOr(overlay.x, 0.5) * W;
    const oy = numberOr(overlay.y, picture ? 0.7 : 0.3) * H;
    const rho = (numberOr(overlay.rot, 0) * Math.PI) / 180;

    s.save();
    s.globalAlpha = Math.min(1, Math.max(0, numberOr(overlay.opacity, 1)));
    s.translate(ox, oy);
    s.rotate(rho);
    const extents = picture ? drawImageOverlay(s, overlay, picture, W) : drawTextOverlay(s, overlay, H, card.fgColor);
    s.restore();

    const bbox = rotatedBounds(ox, oy, extents, rho);
    overlay._bbox = bbox;

    // No selection (undefined or null) must not outline a record without an id.
    if (options.showSelection === true && options.selectedId != null && overlay.id === options.selectedId) {
      s.strokeStyle = accent;
      s.lineWidth = 2;
      s.setLineDash([8, 6]);
      s.strokeRect(...bbox);
      s.setLineDash([]);
    }
  }
}
