// The overlay record's one description, and how the renderer reads an
// overlay. Overlay records may come from a hand-edited file, so every field is
// read tolerantly: a value of the wrong type falls back to what a new overlay
// of its type has (or to the field's absent-value meaning).
import type { Overlay } from './card';
import { colourOr } from './colour';
import { range, type NumberRange } from './fields';

interface OverlayFieldSpec {
  /** Value of a new text overlay ("+ Text"); absent when a text does not have the field. */
  readonly text?: number | string;
  /** Value of a new logo ("+ Logo"). */
  readonly image?: number | string;
  /** What an absent field means, for fields new overlays leave out. */
  readonly absent?: number | string | boolean;
  /** What the editor's control offers. */
  readonly edit?: NumberRange;
}

/** The drawn fields of an overlay; `id`, `type`, `name`, `dataURL` and the transient ones need no rule. */
export const overlaySchema = {
  x: { text: 0.5, image: 0.5, edit: range(0, 1, 0) },
  y: { text: 0.3, image: 0.7, edit: range(0, 1, 0) },
  text: { text: 'SAMPLE TEXT', absent: '' },
  size: { text: 0.05, edit: range(0.015, 0.25, 0.005) },
  // A new text takes the card's line colour, and so does one without a colour.
  color: {},
  scale: { image: 0.15, edit: range(0.02, 0.9, 0.01) },
  rot: { absent: 0, edit: range(-180, 180, 1) },
  opacity: { absent: 1, edit: range(0.05, 1, 0.05) },
  bgOn: { absent: false },
  bgColor: { absent: '#000000' },
} as const satisfies Record<string, OverlayFieldSpec>;

export type OverlayField = keyof typeof overlaySchema;

/** An overlay as the renderer draws it: every drawn field present and usable. */
export interface OverlayView {
  /** The stored record, which receives `_bbox`. */
  readonly record: Overlay;
  readonly type: string;
  readonly x: number;
  readonly y: number;
  readonly rot: number;
  readonly opacity: number;
  readonly lines: string[];
  readonly size: number;
  readonly color: string;
  readonly scale: number;
  readonly bgOn: boolean;
  readonly bgColor: string;
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** Sizes must be positive: a canvas ignores a font of zero or negative size and flips a negative image. */
function positiveOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback;
}

/** The overlay as drawn on a card whose line colour is fg; undefined for an entry that is not a record. */
export function readOverlay(overlay: unknown, fg: string): OverlayView | undefined {
  if (overlay === null || typeof overlay !== 'object') return undefined;
  const o = overlay as Overlay;
  const s = overlaySchema;
  const isImage = o.type === 'image';
  return {
    record: o,
    type: typeof o.type === 'string' ? o.type : '',
    x: numberOr(o.x, isImage ? s.x.image : s.x.text),
    y: numberOr(o.y, isImage ? s.y.image : s.y.text),
    rot: numberOr(o.rot, s.rot.absent),
    opacity: Math.min(1, Math.max(0, numberOr(o.opacity, s.opacity.absent))),
    lines: (o.text == null ? s.text.absent : String(o.text)).split('\n'),
    size: positiveOr(o.size, s.size.text),
    color: colourOr(o.color, fg),
    scale: positiveOr(o.scale, s.scale.image),
    bgOn: o.bgOn === true,
    bgColor: colourOr(o.bgColor, s.bgColor.absent),
  };
}
