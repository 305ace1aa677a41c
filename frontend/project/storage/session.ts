// The open project's life: create, open, save after every change, close.
// Only one project is open at a time; its record is the live `state`.
import { closed, opened, subscribe, type Change } from '../changes';
import { cloneRecord } from '../serialize';
import { loadState, state } from '../state';
import { ProjectFormatError } from '../normalize';
import { findEntry, isWritable, loadHub, readProject, saveHub, writeProject, type HubEntry } from './hub';
import { makeProjectId } from './projectIds';
import { projectKey, removeKey } from './store';

/** The side panel's lasting warning while the store refuses the open project. */
export const storeWarningText =
  'This project could not be stored (the storage may be full). Use "Save project" to keep it as a file.';
/** The splash's message when a stored project cannot be loaded. */
export const openFailedText = 'Could not open that project.';

let openId: string | null = null;
/** A created project whose hub entry the store refused: `save` lists it once the store takes it. */
let unlistedEntry: HubEntry | null = null;
let warning = false;

/** The id of the open project, or null while the splash shows. */
export function currentProjectId(): string | null {
  return openId;
}

export function isProjectOpen(): boolean {
  return openId !== null;
}

/** The lasting warning while it stands (for an editor that re-shows it after other messages), else null. */
export function currentStoreWarning(): string | null {
  return warning ? storeWarningText : null;
}

const warningListeners = new Set<(text: string | null) => void>();

/**
 * Hears the lasting store warning: a text when the open project's last
 * `save` was refused by the store, null once a write went through again (or
 * another project was opened). Called only when the condition changes.
 */
export function onStoreWarning(listener: (text: string | null) => void): () => void {
  warningListeners.add(listener);
  return () => { warningListeners.delete(listener); };
}

function setWarning(on: boolean): void {
  if (on === warning) return;
  warning = on;
  for (const listener of [...warningListeners]) listener(on ? storeWarningText : null);
}

/** Stamps the open project's hub entry with the time of this save. */
function touchHub(id: string, now: number): boolean {
  const hub = loadHub();
  let entry = findEntry(hub, id);
  if (!entry && unlistedEntry?.id === id) {
    entry = { ...unlistedEntry };
    hub.projects.push(entry);
  }
  if (!entry) return true;
  entry.updatedAt = now;
  if (!saveHub(hub)) return false;
  if (unlistedEntry?.id === id) unlistedEntry = null;
  return true;
}

/**
 * Persists the open project: the whole live record under its key, then the
 * hub entry's `updatedAt`. A refusal of the store leaves memory as it is and
 * raises the lasting warning; the next `save` writes everything again and
 * clears it.
 */
export function save(): void {
  if (openId === null) return;
  const id = openId;
  const stored = writeProject(id, state) && touchHub(id, Date.now());
  setWarning(!stored);
}

/** Every committed change is written once, before anyone else hears of it. */
function saveCommitted(change: Change): void {
  if (change.kind === 'edit' || change.kind === 'undo' || change.kind === 'redo') save();
}

subscribe(saveCommitted, 'store');

/** Throws, before anything is changed, for a record that could never be stored again. */
function checkWritable(record: unknown): void {
  if (!isWritable(record)) throw new ProjectFormatError('the record is nested too deeply to be stored');
}

/**
 * Makes the record the live state of project `id`; the caller announces it
 * with `opened`. Throws, before anything is changed, when the record cannot
 * be loaded.
 */
function openRecord(id: string, record: unknown): void {
  checkWritable(record);
  const previous = openId;
  openId = id;
  try {
    loadState(record ?? {});
  } catch (error) {
    openId = previous;
    throw error;
  }
  setWarning(false);
}

/**
 * Opens a stored project; a missing or unreadable record gives the default
 * state. Opening does not write. A record that parses but cannot be loaded
 * changes nothing and gives false (the splash then shows `openFailedText`).
 */
export function openProject(id: string): boolean {
  try {
    openRecord(id, readProject(id));
  } catch {
    return false;
  }
  opened();
  return true;
}

/** Removes every trace of a project that could not be opened right after it was created. */
function rollBack(id: string): void {
  const hub = loadHub();
  hub.projects = hub.projects.filter((entry) => entry.id !== id);
  saveHub(hub);
  removeKey(projectKey(id));
  if (unlistedEntry?.id === id) unlistedEntry = null;
}

/**
 * Creates a project, lists it in the hub, stores the record it came with,
 * opens it and saves it (so the store always holds the normalised state).
 * A record that cannot be loaded leaves no project behind: the hub entry
 * and the stored record are removed again and the error is thrown on.
 * The record is loaded from memory, so a store that refused it does not
 * lose the imported content. Returns the new project's id.
 */
export function createProject(name: string, record?: unknown): string {
  checkWritable(record);
  const now = Date.now();
  const id = makeProjectId(now);
  const entry: HubEntry = { id, name, updatedAt: now };
  const hub = loadHub();
  hub.projects.push(entry);
  unlistedEntry = saveHub(hub) ? null : { ...entry };
  if (record !== undefined) writeProject(id, record);
  try {
    openRecord(id, record === undefined ? null : cloneRecord(record));
  } catch (error) {
    rollBack(id);
    throw error;
  }
  save();
  opened();
  return id;
}

/** "PROJECT n": one more than the number of projects in the hub, whatever their names. */
export function newProjectName(hubCount: number): string {
  return `PROJECT ${hubCount + 1}`;
}

/** The name "+ New project" gives. */
export function nextProjectName(): string {
  return newProjectName(loadHub().projects.length);
}

/** Closes the project (after saving it) and returns to the splash. */
export function showSplash(): void {
  save();
  openId = null;
  closed();
}
