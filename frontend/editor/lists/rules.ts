// The lists' plain rules: order, texts, conversions, and the ranges of
// their fields taken from the records' field tables.
import { surfaceSchema, type HubEntry } from '../../project';
import { overlaySchema, roundHalfUp, type NumberRange, type Overlay, type OverlayImage } from '../../render';

/** The hub's entries, most recently saved first (a copy; equal times keep hub order). */
export function newestFirst<T extends Pick<HubEntry, 'updatedAt'>>(entries: readonly T[]): T[] {
  return entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => (Number(b.entry.updatedAt) || 0) - (Number(a.entry.updatedAt) || 0) || a.index - b.index)
    .map(({ entry }) => entry);
}

/** "Updated " and the date and time in the user's locale. */
export function updatedText(updatedAt: number, locales?: string | string[]): string {
  return `Updated ${new Date(updatedAt).toLocaleString(locales)}`;
}

export const emptySplashStatus = 'No projects yet — create one to get started.';

export function splashStatus(count: number): string {
  return count === 0 ? emptySplashStatus : '';
}


/** An x, y, w or h field on commit: the typed number or 0, rounded, not clamped. */
export function fieldNumber(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) && text.trim() !== '' ? roundHalfUp(n) : 0;
}

export type SliderRange = NumberRange;

export const rotationRange: SliderRange = surfaceSchema.rot.edit!;

/** The surface rotation field on commit: the typed number or 0, rounded, within the rotation's range. */
export function rotationField(text: string): number {
  return Math.min(rotationRange.max, Math.max(rotationRange.min, fieldNumber(text)));
}

/** A text overlay's text area: one row per line, at most four. */
export function textAreaRows(text: string): number {
  return Math.min(4, text.split('\n').length);
}

export function imageOverlayLabel(overlay: Pick<Overlay, 'name'>): string {
  return `🖼 ${overlay.name || 'logo'}`;
}

export const overlayRanges = {
  size: overlaySchema.size.edit,
  scale: overlaySchema.scale.edit,
  rot: overlaySchema.rot.edit,
  opacity: overlaySchema.opacity.edit,
} as const satisfies Record<string, SliderRange>;

/** Declared ranges of the x, y, w, h fields (typed values are not held to them). */
export const rectFieldRanges = {
  x: surfaceSchema.x.declared!,
  y: surfaceSchema.y.declared!,
  w: surfaceSchema.w.declared!,
  h: surfaceSchema.h.declared!,
} as const satisfies Record<string, SliderRange>;

/** "+ Text": "SAMPLE TEXT" in the card's lines colour, where a new text goes. */
export function newTextOverlay(id: number, fgColor: string): Overlay {
  const s = overlaySchema;
  return { id, type: 'text', text: s.text.text, x: s.x.text, y: s.y.text, size: s.size.text, color: fgColor };
}

/** "+ Logo": the decoded picture where a new logo goes. */
export function newLogoOverlay(id: number, name: string, dataURL: string, img: OverlayImage): Overlay {
  const s = overlaySchema;
  return { id, type: 'image', name, dataURL, img, x: s.x.image, y: s.y.image, scale: s.scale.image };
}
