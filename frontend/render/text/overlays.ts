import type { Canvas2D } from '../canvas';
import type { Bbox, Card, Overlay, OverlayImage } from '../card';
import type { RenderOptions } from '../options';
import { readOverlay, type OverlayView } from '../readOverlay';
import { sansStack } from '../fonts';
import { widestLine } from './textBox';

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

function drawTextOverlay(s: Canvas2D, overlay: OverlayView, H: number): HalfExtents {
  const fs = overlay.size * H;
  s.font = `700 ${fs}px ${sansStack}`;
  s.textAlign = 'center';
  s.textBaseline = 'middle';
  const lines = overlay.lines;
  const n = lines.length;
  const lh = 1.15 * fs;
  const tw = widestLine(s, lines);
  const th = 1.3 * fs + (n - 1) * lh;

  let extents: HalfExtents = [tw / 2 + 8, th / 2];
  if (overlay.bgOn) {
    const bx = 0.35 * fs;
    const by = 0.2 * fs;
    s.fillStyle = overlay.bgColor;
    s.fillRect(-tw / 2 - bx, -th / 2 - by, tw + 2 * bx, th + 2 * by);
    extents = [tw / 2 + bx, th / 2 + by];
  }

  s.fillStyle = overlay.color;
  lines.forEach((line, i) => s.fillText(line, 0, (i - (n - 1) / 2) * lh));
  return extents;
}

function drawImageOverlay(s: Canvas2D, overlay: OverlayView, { img, width, height }: Picture, W: number): HalfExtents {
  const iw = overlay.scale * W;
  const ih = iw * (height / width);
  const m = overlay.bgOn ? 0.06 * iw : 0;
  if (overlay.bgOn) {
    s.fillStyle = overlay.bgColor;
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
export function drawOverlays(s: Canvas2D, card: Card, W: number, H: number, options: RenderOptions, accent: string): void {
  for (const entry of card.overlays) {
    const overlay = readOverlay(entry, card.fgColor);
    if (!overlay) continue;
    const picture = overlay.type === 'image' ? decodedPicture(overlay.record) : undefined;
    if (overlay.type !== 'text' && !picture) continue;

    const ox = overlay.x * W;
    const oy = overlay.y * H;
    const rho = (overlay.rot * Math.PI) / 180;

    s.save();
    s.globalAlpha = overlay.opacity;
    s.translate(ox, oy);
    s.rotate(rho);
    const extents = picture ? drawImageOverlay(s, overlay, picture, W) : drawTextOverlay(s, overlay, H);
    s.restore();

    const bbox = rotatedBounds(ox, oy, extents, rho);
    overlay.record._bbox = bbox;

    // No selection (undefined or null) must not outline a record without an id.
    if (options.showSelection === true && options.selectedId != null && overlay.record.id === options.selectedId) {
      s.strokeStyle = accent;
      s.lineWidth = 2;
      s.setLineDash([8, 6]);
      s.strokeRect(...bbox);
      s.setLineDash([]);
    }
  }
}
