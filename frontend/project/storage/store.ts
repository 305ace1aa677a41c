// The key/value store projects live in, and its keys. Every access is
// guarded: a store that is missing, locked or full refuses quietly, and the
// caller learns only whether its write went through. Every write that goes
// through is also journalled (see journal.ts), so that a program killed
// before the store commits it loses nothing.
import { activeJournal, startJournal } from './journal';

/** The part of `localStorage` the program uses; tests put a fake in its place. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export const hubKey = 'barsmith-hub-v1';
export const projectKeyPrefix = 'barsmith-proj-';
/** The single state record of the older, one-project version; migrated once. */
export const legacyKey = 'barsmith-state-v2';
export const panelsKey = 'barsmith-panels-v1';

export function projectKey(id: string): string {
  return projectKeyPrefix + id;
}

let installed: KeyValueStore | null = null;

/** Replaces the store (null: back to `localStorage`); returns the previous one. */
export function setStore(next: KeyValueStore | null): KeyValueStore | null {
  const previous = installed;
  installed = next;
  return previous;
}

function store(): KeyValueStore | null {
  if (installed) return installed;
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    // Reading `localStorage` itself throws where storage is disabled.
    return null;
  }
}

/** The text under the key, or null when it is missing or the store cannot be read. */
export function readText(key: string): string | null {
  try {
    return store()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** The parsed JSON under the key, or undefined when it is missing or does not parse. */
export function readJson(key: string): unknown {
  const text = readText(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Writes the text; false when the store refused it (full, disabled, missing). */
export function writeText(key: string, text: string): boolean {
  const target = store();
  if (!target) return false;
  try {
    target.setItem(key, text);
  } catch {
    return false;
  }
  activeJournal()?.record(target, key, text);
  return true;
}

/** Removes the key; false when the store refused. */
export function removeKey(key: string): boolean {
  const target = store();
  if (!target) return false;
  try {
    target.removeItem(key);
  } catch {
    return false;
  }
  activeJournal()?.record(target, key, null);
  return true;
}

/**
 * Starts the journal over the page's store: puts back what the store lost
 * when the program last stopped and journals every later write. Call once,
 * before anything reads the store; returns how many writes were put back.
 */
export async function startStoreJournal(): Promise<number> {
  const target = store();
  return target ? startJournal(target) : 0;
}
