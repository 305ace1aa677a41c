// The older version kept one project under a single key; it becomes the
// first project of the hub, once.
import { loadHub, saveHub } from './hub';
import { migratedProjectId } from './projectIds';
import { legacyKey, projectKey, readText, removeKey, writeText } from './store';

/**
 * Moves the legacy record, unchanged, under a project key of its own named
 * "My project", then removes the legacy key. The record is normalised when it
 * is opened. If the store refuses, nothing is left half done (a project key
 * written without its hub entry is removed again) and the legacy key stays,
 * so the migration runs again at the next start. Returns the new id, or null.
 */
export function migrateLegacyState(now: number = Date.now()): string | null {
  const hub = loadHub();
  const legacy = readText(legacyKey);
  if (legacy === null) return null;
  const id = migratedProjectId(now);
  if (!writeText(projectKey(id), legacy)) return null;
  hub.projects.push({ id, name: 'My project', updatedAt: now });
  if (!saveHub(hub)) {
    removeKey(projectKey(id));
    return null;
  }
  removeKey(legacyKey);
  return id;
}
