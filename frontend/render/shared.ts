// Constants and small routines shared by every layer of a card.
import type { Card, Anchor, Bbox, Hitbox, AnchorKey } from './card';
import type { Surface } from './surface';

export const sansStack = "-apple-system, BlinkMacSystemFont, 'Segoe UI', Arial, sans-serif";
export const monoStack = "ui-monospace, 'SF Mono', Menlo, Consolas, monospace";

export const ebuColours = [
  '#ffffff', '#ffff00', '#00ffff', '#00ff00', '#ff00ff', '#ff0000', '#0000ff', '#000000',
] as const;

export const aspectTable: ReadonlyArray<readonly [number, number]> = [
  [16, 9], [16, 10], [9, 16], [4, 3], [3, 4], [21, 9], [1, 1], [2, 1], [1, 2], [32, 9], [5, 4],
];

/** Rounds to the nearest integer, halves upward (also for negatives: -2.5 → -2). */
export function roundHalfUp(v: number): number {
  return Math.floor(v + 0.5);
}

/** A crisp one-pixel line position: the pixel centre nearest v. */
export function crisp(v: number): number {
  return roundHalfUp(v) + 0.5;
}

export function hexToRgba(colour: string, alpha: number): string {
  const n = parseInt(colour.slice(1, 7), 16);
  const value = Number.isNaN(n) ? 0 : n;
  return `rgba(${(value >> 16) & 255}, ${(value >> 8) & 255}, ${value & 255}, ${alpha})`;
}

export function aspectName(width: number, height: number): string {
  // |width/height − a/b| < 0.01 compared in whole products, so a ratio exactly
  // 0.01 away (201 × 100 against 2:1) is not taken for a match by a rounding.
  for (const [a, b] of aspectTable) {
    if (Math.abs(width * b - a * height) * 100 < height * b) return `${a}:${b}`;
  }
  // width·100/height is one correctly rounded division, so an exact half
  // (41 × 40 = 1.025) stays a half and rounds up; ratio·100 would not.
  return `${(roundHalfUp((width * 100) / height) / 100).toFixed(2)}:1`;
}

/** The card's stored anchor for the key, or the default when it has none. */
export function anchorOf(card: Pick<Card, 'layout'>, key: AnchorKey, x: number, y: number): Anchor {
  const stored = card.layout?.[key];
  return stored ? { x: stored.x, y: stored.y } : { x, y };
}

// The hitbox list of the renderCard call in progress. Drawing is single-threaded
// and calls never nest, so one slot is enough; renderCard sets and clears it.
let activeHitboxes: Hitbox[] | undefined;

export function setActiveHitboxes(list: Hitbox[] | undefined): void {
  activeHitboxes = list;
}

export function pushHitbox(key: AnchorKey, bbox: Bbox): void {
  activeHitboxes?.push({ key, bbox });
}

export function triangleWave(v: number): number {
  return 1 - Math.abs(1 - 2 * (v - Math.floor(v)));
}

/**
 * A colour text in the seven-character form, from "#rrggbb" or "#rgb" in
 * either case; anything else (empty, a colour name, a number) gives the
 * fallback, so a hand-edited colour can never leave a fill unchanged.
 */
export function colourOr(value: unknown, fallback: string): string {
  if (typeof value !== 'string') return fallback;
  const v = value.trim().toLowerCase();
  if (/^#[0-9a-f]{6}$/.test(v)) return v;
  if (/^#[0-9a-f]{3}$/.test(v)) return `#${v[1]}${v[1]}${v[2]}${v[2]}${v[3]}${v[3]}`;
  return fallback;
}

// How far a bar runs on under the bar drawn after it. A device pixel spans at
// most √2 card pixels in any direction, however the caller has rotated the
// card, so with 2 no pixel holds both anti-aliased edges of a boundary.
const barRunOn = 2;

/**
 * Fills one row of a bar pattern: bar i in colours[i] from edgeAt(i) to
 * edgeAt(i + 1) (exact, fractional positions), from top to bottom. Where two
 * bars meet, the anti-aliased edges of both would each leave part of a pixel
 * uncovered and the background would show through as a faint seam, so every
 * bar but the last runs on two pixels under the next, which is drawn over it.
 * The bar's body ends on the pixel boundary just past the next bar's start;
 * the run-on beyond it covers whole pixel rows only: in a pixel row that the
 * row's top or bottom edge crosses, the next bar covers each pixel only in
 * part and a run-on under it would tint it. The last bar is drawn its
 * width rounded up to whole pixels, and no bar runs past that end. With a
 * floor below the bottom (rows drawn after this one reach down to it) the
 * row runs on under them the same way.
 */
export function fillBarRow(
  s: Surface, colours: readonly string[], edgeAt: (i: number) => number, top: number, bottom: number, floor = bottom,
): void {
  const last = colours.length - 1;
  const lastStart = edgeAt(last);
  const rowEnd = lastStart + Math.ceil(edgeAt(last + 1) - lastStart);
  const drawnBottom = Math.min(bottom + barRunOn, floor);
  const runTop = Math.ceil(top);
  const runBottom = floor > bottom ? drawnBottom : Math.floor(bottom);
  for (let i = 0; i < last; i++) {
    const x = edgeAt(i), next = edgeAt(i + 1);
    const boundary = Math.min(Math.ceil(next), rowEnd);
    s.fillStyle = colours[i]!;
    s.fillRect(x, top, boundary - x, drawnBottom - top);
    // The run-on starts well inside the bar, so that under a rotation no
    // pixel holds both its left edge and the bar's right edge either.
    const runStart = Math.max(x, Math.floor(next) - barRunOn);
    const runEnd = Math.min(next + barRunOn, rowEnd);
    if (runEnd > boundary && runBottom > runTop) s.fillRect(runStart, runTop, runEnd - runStart, runBottom - runTop);
  }
  s.fillStyle = colours[last]!;
  s.fillRect(lastStart, top, rowEnd - lastStart, drawnBottom - top);
}
