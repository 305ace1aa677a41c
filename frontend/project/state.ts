// The live state record: one object for the whole run, whose contents are
// replaced in place when a project is loaded.
import { recomputeIds } from './ids';
import { hooks } from './hooks';
import { normalizeState } from './normalize';
import type { State } from './record';

/** The open project. Other modules (the NDI client, the automation hook) keep this very object. */
export const state: State = normalizeState({});

/**
 * Makes a stored or imported record the live state: normalises it (refusing
 * it before the live record is touched), replaces every field of the live
 * record in place, recomputes the output and surface counters and tells the
 * editor. Returns the live record.
 */
export function loadState(raw?: unknown): State {
  const next = normalizeState(raw ?? {});
  const live = state as unknown as Record<string, unknown>;
  for (const key of Object.keys(live)) delete live[key];
  Object.assign(live, next);
  recomputeIds(state);
  hooks.loaded();
  return state;
}

recomputeIds(state);
