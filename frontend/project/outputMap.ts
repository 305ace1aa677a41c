// The output map: one output at its own raster size, each surface's card in
// its (rotated) rectangle with frame and name tab, the output animation on top.
import {
  drawAnimation, frameCodeSenderId, monoStack, renderCard, sansStack, visibleBox, wrapTime, type Bbox, type Canvas2D,
  type RenderOptions,
} from '../render/index';
import { outputSourceId } from './sourceIds';
import { cardsCoverOutput, drawsWholePixels } from './coverage';
import { minSurfaceSide, readOutput, readSurface, type OutputView, type SurfaceView } from './outputSchema';
import { deriveSurfaceCard, type OutputRecord, type State } from './record';

/** A hit box of the map or canvas: "screen-move-<id>", "screen-resize-<id>" or "output-move-<id>". */
export interface MapHitbox {
  key: string;
  bbox: Bbox;
}

export interface MapOptions {
  /** Draw the resize handles and the selected surface's dashed outline. */
  showSelection?: boolean;
  selectedSurfaceId?: number | null;
  /** Emptied, then filled with hit boxes in drawing order. */
  hitboxes?: MapHitbox[];
  /** The caller's clip may have an edge off the pixel grid (passed on to the cards). */
  clipCutsPixels?: boolean;
}

export { minSurfaceSide };

function isDrawable(surface: SurfaceView): boolean {
  return surface.w >= minSurfaceSide && surface.h >= minSurfaceSide;
}

/** Side of the resize handle on an output whose smaller side is m. */
export function handleSize(m: number): number {
  return Math.max(14, m * 0.018);
}

/** Height of a surface's name tab for its smaller side sm. */
export function surfaceTabHeight(sm: number): number {
  return Math.min(72, Math.max(14, sm * 0.09));
}

function drawHatch(s: Canvas2D, W: number, H: number, m: number): void {
  const step = Math.max(24, m * 0.04);
  // Line i runs from (x0, 0) to (x0 + H, H) with x0 = −H + i·step; only the
  // lines that cross the visible part of the raster are drawn.
  const seen = visibleBox(s, W, H, 2);
  const last = Math.min(W, seen.x1 - seen.y0);
  // At most this many lines cross the visible box; the count also ends the
  // loop where a huge H leaves i + 1 === i in floating point.
  const most = Math.floor((seen.x1 - seen.x0 + seen.y1 - seen.y0) / step) + 2;
  s.beginPath();
  for (let i = Math.max(0, Math.ceil((seen.x0 - seen.y1 + H) / step)), x0 = -H + i * step, n = 0; x0 < W && x0 <= last && n < most; i += 1, x0 = -H + i * step, n += 1) {
    s.moveTo(x0, 0);
    s.lineTo(x0 + H, H);
  }
  s.strokeStyle = 'rgba(255,255,255,0.07)';
  s.lineWidth = 1;
  s.stroke();
}

function drawEmptyMessage(s: Canvas2D, output: OutputView, W: number, H: number, m: number): void {
  s.strokeStyle = 'rgba(255,255,255,0.6)';
  s.lineWidth = 2;
  s.strokeRect(1, 1, W - 2, H - 2);
  s.textAlign = 'center';
  s.textBaseline = 'middle';
  s.fillStyle = '#ffffff';
  s.font = `700 ${m * 0.09}px ${sansStack}`;
  s.fillText(output.name || 'OUTPUT', W / 2, H / 2 - m * 0.05);
  s.fillStyle = 'rgba(255,255,255,0.75)';
  s.font = `500 ${m * 0.04}px ${monoStack}`;
  s.fillText(`${output.width} × ${output.height} — no surfaces mapped`, W / 2, H / 2 + m * 0.05);
}

/** One surface, drawn in its own coordinates (0, 0 is its top-left corner). */
function drawSurface(s: Canvas2D, state: State, surface: SurfaceView, w: number, h: number, t: number,
  k: number, rotated: boolean, options: MapOptions, sender: number): void {
  const colour = surface.color;
  const sm = Math.min(w, h);

  s.save();
  s.beginPath();
  s.rect(0, 0, w, h);
  s.clip();
  // A surface of a fractional size has a clip edge across pixels.
  const clipCutsPixels = options.clipCutsPixels === true || !(Number.isInteger(w) && Number.isInteger(h));
  const cardOptions: RenderOptions = clipCutsPixels ? { clipCutsPixels } : { clippedToCard: true };
  // Every surface's frame code names the output: a return of it is the output's.
  cardOptions.frameCodeSender = sender;
  renderCard(s, deriveSurfaceCard(state, surface.record), t, cardOptions);
  s.restore();

  const f = Math.max(2, sm * 0.008);
  s.strokeStyle = colour;
  s.lineWidth = f;
  s.strokeRect(f / 2, f / 2, w - f, h - f);

  const T = surfaceTabHeight(sm);
  const label = surface.label;
  s.font = `700 ${T * 0.6}px ${sansStack}`;
  s.textAlign = 'left';
  s.textBaseline = 'middle';
  const labelWidth = s.measureText(label).width;
  s.fillStyle = colour;
  s.fillRect(0, 0, labelWidth + T * 0.8, T);
  s.fillStyle = '#000000';
  s.fillText(label, T * 0.4, T * 0.54);

  if (!options.showSelection) return;
  if (!rotated) {
    s.fillStyle = colour;
    s.fillRect(w - k, h - k, k, k);
    s.fillStyle = '#000000';
    s.beginPath();
    s.moveTo(w - k + 3, h - 3);
    s.lineTo(w - 3, h - 3);
    s.lineTo(w - 3, h - k + 3);
    s.closePath();
    s.fill();
  }
  if (options.selectedSurfaceId !== undefined && options.selectedSurfaceId !== null && surface.id === options.selectedSurfaceId) {
    s.strokeStyle = '#ffffff';
    s.lineWidth = 1.5;
    s.setLineDash([8, 6]);
    s.strokeRect(-2, -2, w + 4, h + 4);
    s.setLineDash([]);
  }
}

/**
 * Draws the output over (0, 0)–(width, height) at time t (seconds within the
 * project's loop). Pure apart from the overlay boxes the card renderer
 * records and the hit-box list of the options.
 */
export function drawOutputMap(s: Canvas2D, state: State, record: OutputRecord, t: number, options?: MapOptions | null): void {
  // Plain-script callers may pass null for "no options".
  const opts = options ?? {};
  const hitboxes = opts.hitboxes;
  if (hitboxes) hitboxes.length = 0;
  const output = readOutput(record);
  const W = output.width, H = output.height, m = Math.min(W, H);
  const surfaces = output.screens.map(readSurface);
  const k = handleSize(m);
  const sender = frameCodeSenderId(outputSourceId(output));

  s.save();
  if (!(drawsWholePixels(s) && cardsCoverOutput(record, W, H))) {
    s.fillStyle = '#000000';
    s.fillRect(0, 0, W, H);
    drawHatch(s, W, H, m);
  }
  if (!surfaces.some(isDrawable)) drawEmptyMessage(s, output, W, H, m);

  for (const surface of surfaces) {
    if (!isDrawable(surface)) continue;
    const { x, y, w, h } = surface;
    const theta = (surface.rot * Math.PI) / 180;
    const rotated = theta !== 0;
    const cx = x + w / 2, cy = y + h / 2;

    s.save();
    s.translate(cx, cy);
    s.rotate(theta);
    s.translate(-w / 2, -h / 2);
    drawSurface(s, state, surface, w, h, t, k, rotated, opts, sender);
    s.restore();

    if (hitboxes) {
      const c = Math.abs(Math.cos(theta)), sn = Math.abs(Math.sin(theta));
      const hx = (w / 2) * c + (h / 2) * sn;
      const hy = (w / 2) * sn + (h / 2) * c;
      hitboxes.push({ key: `screen-move-${surface.id}`, bbox: [cx - hx, cy - hy, 2 * hx, 2 * hy] });
      if (!rotated) hitboxes.push({ key: `screen-resize-${surface.id}`, bbox: [x + w - k, y + h - k, k, k] });
    }
  }

  if (output.animation !== 'none') {
    const duration = state.duration;
    const spec = { animation: output.animation, animAngle: output.animAngle, duration };
    // Callers pass a time within the loop, used as it is; only a stray one is wrapped.
    const within = t >= 0 && t < duration ? t : wrapTime(t, duration);
    drawAnimation(s, spec, W, H, m, within, '#ffffff', output.animColor);
  }
  s.restore();
}
