// The live state record: one object for the whole run, whose contents are
// replaced in place when a project is loaded.
import { recomputeIds } from './ids';
import { normalizeState } from './normalize';
import type { State } from './record';

/** The open project. Other modules (the NDI client, the automation hook) keep this very object. */
export const state: State = normalizeState({});

/** Replaces every field of the live record in place by a normalised record's and recomputes the id counters. */
export function replaceState(next: State): void {
  const live = state as unknown as Record<string, unknown>;
  for (const key of Object.keys(live)) delete live[key];
  Object.assign(live, next);
  recomputeIds(state);
}

/**
 * Makes a stored or imported record the live state: normalises it (refusing
 * it before the live record is touched), then replaces the live record's
 * fields in place. Returns the live record.
 */
export function loadState(raw?: unknown): State {
  replaceState(normalizeState(raw ?? {}));
  return state;
}

recomputeIds(state);
