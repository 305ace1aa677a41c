// The lists' plain rules: names, order, texts, conversions and ranges.
import { roundHalfUp, type Overlay, type OverlayImage } from '../../render';

/** A hub entry as the splash shows it. */
export interface HubEntry { id: string; name: string; updatedAt: number; }

/** A size preset of a choice: a label and a size, or none for "Custom". */
export interface SizePreset { label: string; width?: number; height?: number; size?: readonly [number, number] | null; }

/** "PROJECT n": one more than the number of projects in the hub, whatever their names. */
export function newProjectName(hubCount: number): string {
  return `PROJECT ${hubCount + 1}`;
}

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

export function deleteQuestion(name: string): string {
  return `Delete project "${name}"? This cannot be undone.`;
}

function presetSize(p: SizePreset): readonly [number, number] | null {
  if (p.size) return p.size;
  if (typeof p.width === 'number' && typeof p.height === 'number') return [p.width, p.height];
  return null;
}

/** The first preset of that size, otherwise "Custom". */
export function presetLabelFor(presets: readonly SizePreset[], width: unknown, height: unknown): string {
  const match = presets.find((p) => {
    const size = presetSize(p);
    return size !== null && size[0] === Number(width) && size[1] === Number(height);
  });
  return match ? match.label : 'Custom';
}

/** The size a preset choice sets, or none for "Custom" (and unknown labels). */
export function presetSizeOf(presets: readonly SizePreset[], label: string): readonly [number, number] | null {
  const preset = presets.find((p) => p.label === label);
  return preset ? presetSize(preset) : null;
}

/** An x, y, w or h field on commit: the typed number or 0, rounded, not clamped. */
export function fieldNumber(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) && text.trim() !== '' ? roundHalfUp(n) : 0;
}

/** The surface rotation field on commit: the typed number or 0, rounded, within −180…180. */
export function rotationField(text: string): number {
  return Math.min(180, Math.max(-180, fieldNumber(text)));
}

/** A text overlay's text area: one row per line, at most four. */
export function textAreaRows(text: string): number {
  return Math.min(4, text.split('\n').length);
}

export function imageOverlayLabel(overlay: Pick<Overlay, 'name'>): string {
  return `🖼 ${overlay.name || 'logo'}`;
}

export interface SliderRange { min: number; max: number; step: number; }

export const overlayRanges = {
  size: { min: 0.015, max: 0.25, step: 0.005 },
  scale: { min: 0.02, max: 0.9, step: 0.01 },
  rot: { min: -180, max: 180, step: 1 },
  opacity: { min: 0.05, max: 1, step: 0.05 },
} as const satisfies Record<string, SliderRange>;

export const rotationRange: SliderRange = { min: -180, max: 180, step: 1 };

/** Declared ranges of the x, y, w, h fields (typed values are not held to them). */
export const rectFieldRanges = {
  x: { min: 0, max: 16384, step: 1 },
  y: { min: 0, max: 16384, step: 1 },
  w: { min: 16, max: 16384, step: 1 },
  h: { min: 16, max: 16384, step: 1 },
} as const satisfies Record<string, SliderRange>;

/** "+ Text": white (the card's lines colour) "SAMPLE TEXT" centred, 30 % down, 5 % of the height. */
export function newTextOverlay(id: number, fgColor: string): Overlay {
  return { id, type: 'text', text: 'SAMPLE TEXT', x: 0.5, y: 0.3, size: 0.05, color: fgColor };
}

/** "+ Logo": the decoded picture centred, 70 % down, 15 % of the width. */
export function newLogoOverlay(id: number, name: string, dataURL: string, img: OverlayImage): Overlay {
  return { id, type: 'image', name, dataURL, img, x: 0.5, y: 0.7, scale: 0.15 };
}
