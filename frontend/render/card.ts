// The records a card is made of: anchors, hit boxes and overlays. The card
// record itself is described field by field in cardSchema.ts.
import { cardDefaults, timingDefaults, type Card } from './cardSchema';

export {
  cardDefaults, timingDefaults,
  type Card, type CardSettings, type CardTiming, type Pattern, type Animation, type Background,
} from './cardSchema';

/** The draggable elements' keys, in drawing order. */
export const anchorKeys = [
  'colorBars', 'ramp', 'pixelL', 'pixelR', 'levelsL', 'levelsR', 'motion', 'counter', 'info', 'timecode', 'title', 'frameCode',
] as const;
export type AnchorKey = (typeof anchorKeys)[number];

export interface Anchor { x: number; y: number; }

/** [left, top, width, height] in card pixels. */
export type Bbox = [number, number, number, number];

export interface Hitbox { key: AnchorKey; bbox: Bbox; }

/** A decoded picture ready to draw (an HTMLImageElement or ImageBitmap in the browser). */
export type OverlayImage = CanvasImageSource & { readonly width: number; readonly height: number };

export interface Overlay {
  id: number;
  type: 'text' | 'image';
  x: number;
  y: number;
  text?: string;
  size?: number;
  color?: string;
  scale?: number;
  name?: string;
  dataURL?: string;
  rot?: number;
  opacity?: number;
  bgOn?: boolean;
  bgColor?: string;
  /** Decoded picture; transient, never saved. */
  img?: OverlayImage;
  /** Last drawn bounds in card pixels; transient, never saved. */
  _bbox?: Bbox;
}

/** A complete card with every default, fresh lists and maps, and the given fields on top. */
export function makeCard(overrides: Partial<Card> = {}): Card {
  return { ...timingDefaults, ...cardDefaults, overlays: [], layout: {}, ...overrides };
}
