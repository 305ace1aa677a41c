// The hub (the list of projects) and the splash's operations on stored
// projects: read, rename, duplicate, delete.
import { isRecord, stripTransient } from '../serialize';
import { makeProjectId } from './projectIds';
import { hubKey, projectKey, readJson, readText, removeKey, writeText } from './store';

export interface HubEntry {
  id: string;
  /** Shown on the splash; may be empty. The state record does not carry it. */
  name: string;
  /** Milliseconds since 1970 of the last save (or of creation). */
  updatedAt: number;
}

export interface HubRecord {
  projects: HubEntry[];
}

// One entry as `saveHub` writes it (JSON.stringify keeps the field order).
const entryPattern = /\{"id":("(?:[^"\\]|\\.)*"),"name":("(?:[^"\\]|\\.)*"),"updatedAt":(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)\}/g;

/**
 * The entries written in full before the point where a hub text was cut
 * short (a write interrupted by a crash). Without them the next write of the
 * hub would drop every project listed before the cut.
 */
function entriesBeforeCut(text: string): HubEntry[] {
  return [...text.matchAll(entryPattern)].map((m) => ({
    id: JSON.parse(m[1]!) as string, name: JSON.parse(m[2]!) as string, updatedAt: Number(m[3]),
  }));
}

/**
 * The hub. A missing key, a stored null or a record without a projects list
 * give an empty hub; entries that are not records are dropped. Text that
 * does not parse gives the entries that were written whole before it breaks
 * off (none for text that is not a cut-short hub).
 */
export function loadHub(): HubRecord {
  const text = readText(hubKey);
  if (text === null) return { projects: [] };
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return { projects: entriesBeforeCut(text) };
  }
  if (!isRecord(stored) || !Array.isArray(stored.projects)) return { projects: [] };
  return { projects: stored.projects.filter(isRecord) as unknown as HubEntry[] };
}

/** Writes the hub compactly; false when the store refused. */
export function saveHub(hub: HubRecord): boolean {
  return writeText(hubKey, JSON.stringify(hub));
}

/**
 * Whether the record can be written back as JSON. Parsing has no depth limit
 * but serialising has: a record nested deeper than that (or holding a cycle)
 * could be loaded but never stored or saved to a file again.
 */
export function isWritable(record: unknown): boolean {
  try {
    JSON.stringify(record, stripTransient);
    return true;
  } catch {
    return false;
  }
}

/**
 * The stored state record of a project, or null when it is missing, does not
 * parse or is not a record at all (all of which open as the default state).
 */
export function readProject(id: string): Record<string, unknown> | null {
  const record = readJson(projectKey(id));
  return isRecord(record) ? record : null;
}

/** Writes a record under the project's key through `stripTransient`; false when the store refused or it cannot be written. */
export function writeProject(id: string, record: unknown): boolean {
  let text: string;
  try {
    text = JSON.stringify(record, stripTransient);
  } catch {
    return false;
  }
  return writeText(projectKey(id), text);
}

export function findEntry(hub: HubRecord, id: string): HubEntry | undefined {
  return hub.projects.find((entry) => entry.id === id);
}

/**
 * Renames a project exactly as typed (not trimmed, may be empty). Neither
 * `updatedAt` nor the record change, so the splash keeps its order.
 */
export function renameProject(id: string, name: string): boolean {
  const hub = loadHub();
  const entry = findEntry(hub, id);
  if (!entry) return false;
  entry.name = name;
  return saveHub(hub);
}

/**
 * Stores a copy of a project under a new id, named after the source with
 * " 2", without opening it. The record is written before the hub entry, so a
 * store that refuses either leaves no entry without its record; the copy's
 * id is returned, or null when the store refused.
 */
export function duplicateProject(id: string, now: number = Date.now()): string | null {
  const hub = loadHub();
  const source = findEntry(hub, id);
  const copyId = makeProjectId(now);
  if (!writeProject(copyId, readProject(id) ?? {})) return null;
  hub.projects.push({ id: copyId, name: `${source?.name ?? ''} 2`, updatedAt: now });
  if (saveHub(hub)) return copyId;
  removeKey(projectKey(copyId));
  return null;
}

/**
 * Deletes a project (the caller has asked the user). Its record goes only
 * once the hub no longer lists it, so a refused write never leaves a listed
 * project without its record.
 */
export function deleteProject(id: string): boolean {
  const hub = loadHub();
  hub.projects = hub.projects.filter((entry) => entry.id !== id);
  if (!saveHub(hub)) return false;
  removeKey(projectKey(id));
  return true;
}
