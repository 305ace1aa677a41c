// Sizes the platform cannot draw: an export of one fails before any canvas
// or encoder is made, with the message naming the size and the limit.
import { canvasTooLarge, type CanvasSubject } from '../../project/index';

/** Throws the limit's message when a w × h canvas of the subject cannot be drawn. */
export function assertDrawable(subject: CanvasSubject, width: number, height: number): void {
  const refusal = canvasTooLarge(width, height, subject, 'export');
  if (refusal !== null) throw new Error(refusal);
}

/** The same for every file of a set, before the first is made: no set is left half saved. */
export function assertAllDrawable(subject: CanvasSubject, sizes: readonly (readonly [number, number])[]): void {
  for (const [width, height] of sizes) assertDrawable(subject, width, height);
}
