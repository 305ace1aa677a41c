// The card record: one flat record of a card's settings, and its defaults.

export type Pattern = 'standard' | 'smpte' | 'ebu' | 'led';
export type Animation = 'none' | 'swipe' | 'vsweep' | 'bounce' | 'perimeter';
export type Background = 'black' | 'grey' | 'custom';

export type AnchorKey =
  | 'colorBars' | 'ramp' | 'pixelL' | 'pixelR' | 'levelsL' | 'levelsR'
  | 'motion' | 'counter' | 'info' | 'title';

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

export interface Card {
  width: number;
  height: number;
  fps: number;
  duration: number;
  countDown: boolean;
  pattern: Pattern | string;
  panelW: number;
  panelH: number;
  panelsX: number;
  panelsY: number;
  panelColorA: string;
  panelColorB: string;
  animation: Animation | string;
  animAngle: string | number;
  bg: Background | string;
  bgColor: string;
  fgColor: string;
  accentColor: string;
  gridSize: number;
  infoSize: number;
  showGrid: boolean;
  showCircles: boolean;
  showColorBars: boolean;
  showRamp: boolean;
  showCounter: boolean;
  showMotion: boolean;
  showBorder: boolean;
  showInfo: boolean;
  showSafe: boolean;
  showPixelCheck: boolean;
  showLevels: boolean;
  showFocusStars: boolean;
  syncFlash: boolean;
  title: string;
  overlays: Overlay[];
  layout: Partial<Record<AnchorKey, Anchor>>;
}

/** Timing and size fields come from the caller (state or surface); these are the top-level defaults. */
export type CardSettings = Omit<Card, 'width' | 'height' | 'fps' | 'duration' | 'countDown'>;

export const cardDefaults: CardSettings = {
  pattern: 'standard',
  panelW: 128,
  panelH: 128,
  panelsX: 15,
  panelsY: 8,
  panelColorA: '#0d0d0d',
  panelColorB: '#212121',
  animation: 'none',
  animAngle: '',
  bg: 'black',
  bgColor: '#101010',
  fgColor: '#ffffff',
  accentColor: '#00e08a',
  gridSize: 100,
  infoSize: 1,
  showGrid: true,
  showCircles: true,
  showColorBars: true,
  showRamp: true,
  showCounter: true,
  showMotion: true,
  showBorder: true,
  showInfo: true,
  showSafe: false,
  showPixelCheck: false,
  showLevels: false,
  showFocusStars: false,
  syncFlash: false,
  title: '',
  overlays: [],
  layout: {},
};

export const timingDefaults = { width: 1920, height: 1080, fps: 25, duration: 10, countDown: false } as const;

/** A complete card with every default, fresh lists and maps, and the given fields on top. */
export function makeCard(overrides: Partial<Card> = {}): Card {
  return { ...timingDefaults, ...cardDefaults, overlays: [], layout: {}, ...overrides };
}
