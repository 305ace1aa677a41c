// Surface operations on one output (the editor passes the open one).
import { roundHalfUp } from '../render/index';
import { takeSurfaceId } from './ids';
import { decodeOverlayImages } from './images';
import { readOutput, readSurface } from './outputSchema';
import { defaultCard, surfacePalette, type OutputRecord, type SurfaceRecord } from './record';
import { cloneRecord } from './serialize';

/**
 * Where the n-th surface (n counted from 0) of a W × H output goes: the first
 * two split it into halves, later ones are quarters cascading by 64 px and
 * stopping at the right and bottom edges.
 */
export function newSurfaceRect(W: number, H: number, n: number): Pick<SurfaceRecord, 'x' | 'y' | 'w' | 'h'> {
  const half = roundHalfUp(W / 2);
  if (n === 0) return { x: 0, y: 0, w: half, h: H };
  if (n === 1) return { x: half, y: 0, w: W - half, h: H };
  const w = half;
  const h = roundHalfUp(H / 2);
  const step = (n - 1) * 64;
  return { x: Math.min(step, Math.max(0, W - w)), y: Math.min(step, Math.max(0, H - h)), w, h };
}

/** Appends a new surface with the palette's label and colour; nothing without an output. */
export function addSurface(output: OutputRecord | undefined | null): SurfaceRecord | undefined {
  if (!output) return undefined;
  const n = output.screens.length;
  const { label, color } = surfacePalette(n);
  const { width, height } = readOutput(output);
  const rect = newSurfaceRect(width, height, n);
  const surface: SurfaceRecord = { id: takeSurfaceId(), label, ...rect, color, include: true, card: defaultCard() };
  output.screens.push(surface);
  return surface;
}

/** Appends a copy of the surface 48 px down and right, kept inside the output where it fits. */
export function duplicateSurface(output: OutputRecord, source: SurfaceRecord): SurfaceRecord {
  const surface = cloneRecord(source);
  surface.id = takeSurfaceId();
  surface.label = `${source.label ?? ''} 2`;
  const { width, height } = readOutput(output);
  const { x, y, w, h } = readSurface(source);
  surface.x = Math.min(x + 48, Math.max(0, width - w));
  surface.y = Math.min(y + 48, Math.max(0, height - h));
  void decodeOverlayImages(surface.card?.overlays);
  output.screens.push(surface);
  return surface;
}

/** Removes the surface from the output. Returns whether it was there. */
export function deleteSurface(output: OutputRecord, surface: SurfaceRecord): boolean {
  const index = output.screens.indexOf(surface);
  if (index < 0) return false;
  output.screens.splice(index, 1);
  return true;
}
