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
  const ratio = width / height;
  for (const [a, b] of aspectTable) {
    if (Math.abs(ratio - a / b) < 0.01) return `${a}:${b}`;
  }
  return `${(roundHalfUp(ratio * 100) / 100).toFixed(2)}:1`;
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
 * Fills one block of a bar pattern: from its exact (fractional) start to its
 * exact end rounded up to a whole pixel. The next block, drawn later, starts
 * at its own exact position over that overlap (under one pixel). Two
 * anti-aliased edges meeting inside one pixel would each leave part of it
 * uncovered and let the background through as a faint seam; with the right
 * edge on a pixel boundary the shared pixel is a blend of the two bars only.
 */
export function fillBlock(s: Surface, colour: string, x0: number, y0: number, x1: number, y1: number): void {
  s.fillStyle = colour;
  s.fillRect(x0, y0, Math.ceil(x1) - x0, Math.ceil(y1) - y0);
}
