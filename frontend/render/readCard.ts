// Reads a card record for drawing. Records normally arrive complete and
// well-typed (the project model normalises them), but a hand-edited import is
// not checked, so every field the layers read is taken through a clamp or a
// default here. The result is a fresh record; the caller's card is never
// changed. Its `overlays` holds the caller's own overlay objects, so the
// `_bbox` written while drawing lands on them.
import {
  cardDefaults, timingDefaults,
  type Anchor, type AnchorKey, type Card, type Overlay,
} from './card';
import { colourOr } from './shared';

const patterns = ['standard', 'smpte', 'ebu', 'led'];
const animations = ['none', 'swipe', 'vsweep', 'bounce', 'perimeter'];
const backgrounds = ['black', 'grey', 'custom'];
const anchorKeys: readonly AnchorKey[] = [
  'colorBars', 'ramp', 'pixelL', 'pixelR', 'levelsL', 'levelsR', 'motion', 'counter', 'info', 'title',
];

// Beyond these the layers would loop for minutes (a grid of millions of
// panels) without drawing anything a card can show. The side limit is the
// largest card the editor sizes itself, an LED card of 4096 panels of 4096
// pixels; a surface typed larger than that could not be shown by any screen.
const maxSide = 4096 * 4096;
const maxPanelCount = 4096;
const maxPanelSide = 4096;
const maxDuration = 86400;
const maxFps = 1000;
// An anchor this many card sizes away draws nothing on the card either way;
// beyond it the element's coordinates could overflow to Infinity, which a
// gradient refuses with an exception.
const maxAnchor = 1000;

/** A number, or a text holding one; anything else is NaN. */
function numeric(v: unknown): number {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

function clampedNumber(v: unknown, fallback: number, min: number, max: number): number {
  const n = numeric(v);
  if (!Number.isFinite(n)) return fallback;
  return Math.min(max, Math.max(min, n));
}

/** For sizes and counts, which are whole numbers. */
function clampedInteger(v: unknown, fallback: number, min: number, max: number): number {
  return Math.round(clampedNumber(v, fallback, min, max));
}

/** A positive number up to max, or the fallback. */
function positive(v: unknown, fallback: number, max: number): number {
  const n = numeric(v);
  return Number.isFinite(n) && n > 0 ? Math.min(max, n) : fallback;
}

/** true/false, 1/0 and "true"/"false" are read as flags; anything else takes the default. */
function flag(v: unknown, fallback: boolean): boolean {
  if (typeof v === 'boolean') return v;
  if (v === 1 || v === 'true') return true;
  if (v === 0 || v === 'false') return false;
  return fallback;
}

function oneOf(v: unknown, values: readonly string[], fallback: string): string {
  return typeof v === 'string' && values.includes(v) ? v : fallback;
}

function text(v: unknown): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return '';
}

/** Empty means automatic; a number (or a text holding one) is kept as given. */
function angle(v: unknown): string | number {
  if (typeof v === 'number') return Number.isFinite(v) ? v : '';
  if (typeof v === 'string') return Number.isFinite(numeric(v)) ? v : '';
  return '';
}

function layoutOf(v: unknown): Partial<Record<AnchorKey, Anchor>> {
  const layout: Partial<Record<AnchorKey, Anchor>> = {};
  if (typeof v !== 'object' || v === null) return layout;
  const raw = v as Record<string, unknown>;
  for (const key of anchorKeys) {
    const entry = raw[key] as { x?: unknown; y?: unknown } | null | undefined;
    if (typeof entry !== 'object' || entry === null) continue;
    const x = numeric(entry.x), y = numeric(entry.y);
    if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
    layout[key] = { x: Math.min(maxAnchor, Math.max(-maxAnchor, x)), y: Math.min(maxAnchor, Math.max(-maxAnchor, y)) };
  }
  return layout;
}

function overlaysOf(v: unknown): Overlay[] {
  if (!Array.isArray(v)) return [];
  return v.filter((o): o is Overlay => typeof o === 'object' && o !== null);
}

/** The card as the layers read it: every field present, typed and within bounds. */
export function readCard(card: Partial<Card>): Card {
  const c = card as Record<keyof Card, unknown>;
  const d = cardDefaults;
  return {
    width: clampedInteger(c.width, timingDefaults.width, 1, maxSide),
    height: clampedInteger(c.height, timingDefaults.height, 1, maxSide),
    fps: clampedNumber(c.fps, timingDefaults.fps, 1, maxFps),
    duration: clampedNumber(c.duration, timingDefaults.duration, 1, maxDuration),
    countDown: flag(c.countDown, timingDefaults.countDown),
    pattern: oneOf(c.pattern, patterns, 'standard'),
    // Panel fields keep their stored values (the info text shows them);
    // the map applies its own minimums.
    panelW: clampedInteger(c.panelW, d.panelW, -maxPanelSide, maxPanelSide),
    panelH: clampedInteger(c.panelH, d.panelH, -maxPanelSide, maxPanelSide),
    panelsX: clampedInteger(c.panelsX, d.panelsX, -maxPanelCount, maxPanelCount),
    panelsY: clampedInteger(c.panelsY, d.panelsY, -maxPanelCount, maxPanelCount),
    panelColorA: colourOr(c.panelColorA, d.panelColorA),
    panelColorB: colourOr(c.panelColorB, d.panelColorB),
    animation: oneOf(c.animation, animations, 'none'),
    animAngle: angle(c.animAngle),
    bg: oneOf(c.bg, backgrounds, 'black'),
    bgColor: colourOr(c.bgColor, d.bgColor),
    fgColor: colourOr(c.fgColor, d.fgColor),
    accentColor: colourOr(c.accentColor, d.accentColor),
    gridSize: clampedNumber(c.gridSize, d.gridSize, 8, maxSide),
    infoSize: positive(c.infoSize, d.infoSize, 100),
    showGrid: flag(c.showGrid, d.showGrid),
    showCircles: flag(c.showCircles, d.showCircles),
    showColorBars: flag(c.showColorBars, d.showColorBars),
    showRamp: flag(c.showRamp, d.showRamp),
    showCounter: flag(c.showCounter, d.showCounter),
    showMotion: flag(c.showMotion, d.showMotion),
    showBorder: flag(c.showBorder, d.showBorder),
    showInfo: flag(c.showInfo, d.showInfo),
    showSafe: flag(c.showSafe, d.showSafe),
    showPixelCheck: flag(c.showPixelCheck, d.showPixelCheck),
    showLevels: flag(c.showLevels, d.showLevels),
    showFocusStars: flag(c.showFocusStars, d.showFocusStars),
    syncFlash: flag(c.syncFlash, d.syncFlash),
    title: text(c.title),
    overlays: overlaysOf(c.overlays),
    layout: layoutOf(c.layout),
  };
}
