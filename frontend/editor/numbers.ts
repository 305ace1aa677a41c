// Number rules of the numeric controls and the LED size coupling.
import { roundHalfUp } from '../render';

/**
 * A committed numeric field: the typed text as a number, the minimum when it
 * gives 0 or no number, rounded (halves up) and clamped to [min, max].
 */
export function commitNumber(text: string, min = 1, max = 16384): number {
  const typed = Number(text);
  const value = typed === 0 || Number.isNaN(typed) ? min : roundHalfUp(typed);
  return Math.min(max, Math.max(min, value));
}

/**
 * The largest side the LED coupling gives a card. The panel grid may ask for
 * up to 4096 × 4096 panels of 4096 px; a raster that size cannot be
 * allocated, so each side stops at the largest raster the program makes
 * anywhere (outputs go up to 16384 too).
 */
export const maxLedSide = 16384;

export interface LedSize {
  /** The panel grid's product, as the user asked for it. */
  pw: number;
  ph: number;
  /** What the card becomes: the product, each side bounded by `maxLedSide`. */
  width: number;
  height: number;
}

export function ledSize(panelsX: unknown, panelW: unknown, panelsY: unknown, panelH: unknown): LedSize {
  const pw = Number(panelsX) * Number(panelW);
  const ph = Number(panelsY) * Number(panelH);
  const bound = (v: number) => (Number.isFinite(v) ? Math.min(maxLedSide, Math.max(1, v)) : 1);
  return { pw, ph, width: bound(pw), height: bound(ph) };
}
