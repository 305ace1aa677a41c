// The hub (the list of projects) and the splash's operations on stored
// projects: read, rename, duplicate, delete.
import { isRecord, stripTransient } from '../serialize';
import { makeProjectId } from './projectIds';
import { hubKey, projectKey, readJson, removeKey, writeText } from './store';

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

/**
 * The hub. A missing key, a stored null, text that does not parse or a
 * record without a projects list all give an empty hub; entries that are
 * not records are dropped.
 */
export function loadHub(): HubRecord {
  const stored = readJson(hubKey);
  if (!isRecord(stored) || !Array.isArray(stored.projects)) return { projects: [] };
  return { projects: stored.projects.filter(isRecord) as unknown as HubEntry[] };
}

/** Writes the hub compactly; false when the store refused. */
export function saveHub(hub: HubRecord): boolean {
  return writeText(hubKey, JSON.stringify(hub));
}

/**
 * The stored state record of a project, or null when it is missing, does not
 * parse or is not a record at all (all of which open as the default state).
 */
export function readProject(id: string): Record<string, unknown> | null {
  const record = readJson(projectKey(id));
  return isRecord(record) ? record : null;
}

/** Writes a record under the project's key through `stripTransient`; false when the store refused. */
export function writeProject(id: string, record: unknown): boolean {
  return writeText(projectKey(id), JSON.stringify(record, stripTransient));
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
