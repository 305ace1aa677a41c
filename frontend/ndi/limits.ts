// Sources the platform cannot draw: such a source gets no sender (no
// `ndi_start`, no canvas) and the status line says why.
import { canvasTooLarge } from '../project';
import type { WantedSource } from './sources';

export interface SourceSplit {
  /** The sources that can be drawn, in their order. */
  drawable: WantedSource[];
  /** One sentence per refused source, for the status line. */
  refusals: string[];
}

export function splitDrawable(wanted: readonly WantedSource[]): SourceSplit {
  const drawable: WantedSource[] = [];
  const refusals: string[] = [];
  for (const source of wanted) {
    const refusal = canvasTooLarge(source.w, source.h, source.surface ? 'Card' : 'Output', 'ndi');
    if (refusal === null) drawable.push(source);
    else refusals.push(`${source.name} not sent: ${refusal}.`);
  }
  return { drawable, refusals };
}

/** The status line with the refusals after it. */
export function withRefusals(text: string, refusals: readonly string[]): string {
  return refusals.length === 0 ? text : `${text} ${refusals.join(' ')}`;
}
