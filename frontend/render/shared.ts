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

/**
 * Fills one block of a bar pattern: from its exact (fractional) left edge x,
 * its width w rounded up to whole pixels, so that it overlaps the next block
 * of the row (which starts at `next` and is drawn over it) and no gap can
 * open between them. Where that overlap would end inside the pixel the next
 * block starts in, the two anti-aliased edges would each leave part of that
 * pixel uncovered and the background would show through as a faint seam;
 * there the block runs on to that pixel's right boundary instead. Its bottom
 * likewise ends on a whole pixel, the row below being drawn over it. Either
 * extension only changes pixels the next block or row also covers.
 */
export function fillBlock(
  s: Surface, colour: string, x: number, w: number, top: number, bottom: number, next?: number,
): void {
  const width = next === undefined ? Math.ceil(w) : Math.max(Math.ceil(w), Math.ceil(next) - x);
  s.fillStyle = colour;
  s.fillRect(x, top, width, Math.ceil(bottom) - top);
}
