// The three id counters. Each hand-out returns the current value, then advances.
import { readNumber } from '../render/index';
import type { State } from './record';

let nextOutputId = 1;
let nextSurfaceId = 2;
// Overlay ids start from the clock once and only ever advance, so ids made in
// this run do not repeat those of earlier runs' overlays in practice.
let nextOverlayId = Date.now() % 1_000_000_000;

export function takeOutputId(): number {
  return nextOutputId++;
}

export function takeSurfaceId(): number {
  return nextSurfaceId++;
}

export function takeOverlayId(): number {
  return nextOverlayId++;
}

/** The values the next hand-outs would return (for display and tests). */
export function peekIds(): { output: number; surface: number; overlay: number } {
  return { output: nextOutputId, surface: nextSurfaceId, overlay: nextOverlayId };
}

/**
 * Sets the output and surface counters past every id of the state: outputs
 * from 1 + the largest output id (1 when none), surfaces from 1 + the larger
 * of 1 and the largest surface id. Ids that are not numbers are ignored.
 */
export function recomputeIds(state: Pick<State, 'project'>): void {
  let maxOutput = 0;
  let maxSurface = 1;
  for (const output of state.project.outputs) {
    maxOutput = Math.max(maxOutput, readNumber(output.id));
    for (const surface of output.screens) maxSurface = Math.max(maxSurface, readNumber(surface.id));
  }
  nextOutputId = Math.floor(maxOutput) + 1;
  nextSurfaceId = Math.floor(maxSurface) + 1;
}

/**
 * Moves the output and surface counters past every id of the state, never
 * back: after a step of history brings back records whose ids were handed
 * out, the next hand-outs must still be new.
 */
export function raiseIds(state: Pick<State, 'project'>): void {
  const output = nextOutputId;
  const surface = nextSurfaceId;
  recomputeIds(state);
  nextOutputId = Math.max(output, nextOutputId);
  nextSurfaceId = Math.max(surface, nextSurfaceId);
}
