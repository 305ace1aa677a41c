// The one path of change of the open project. Every edit of the live record
// ends in a commit here: the commit finds what changed since the last one,
// bumps the revision and tells each subscriber once. Storage writes the
// record, the editor refreshes what it shows, NDI re-synchronises its
// senders and the history keeps the step, all as subscribers.
import { raiseIds } from './ids';
import { applyPatch, snapshotOf, syncSnapshot, type Patch, type Snapshot } from './patch';
import { state } from './state';

export type ChangeKind =
  /** A committed edit. */
  | 'edit'
  /** A step of history taken back, or put back. */
  | 'undo' | 'redo'
  /** The record changes while a gesture (a drag) is under way; committed when it ends. */
  | 'draft'
  /** A project was opened (the record replaced), or closed. */
  | 'open' | 'close';

export interface Change {
  readonly kind: ChangeKind;
  /** The committed revision after this change. */
  readonly revision: number;
  /** What the step is called ("move S/L"); empty where it is not a step. */
  readonly label: string;
  /** The changed places of an edit, undo or redo, in the order they were applied. */
  readonly patches: readonly Patch[];
  /** Whether the history keeps this edit as a step of its own. */
  readonly tracked: boolean;
  /** Edits that share a merge key one after another are one step (the keystrokes of one typed value). */
  readonly merge: string | undefined;
  /** Who made the edit; a control or list does not redraw itself under the user's hands. */
  readonly origin: unknown;
  /** The whole record was replaced (a project imported over the open one). */
  readonly replaced: boolean;
}

export interface EditOptions {
  /** False: stored and shown, but not a step of history (the tab a project opens on). */
  tracked?: boolean;
  merge?: string;
  origin?: unknown;
  replaced?: boolean;
}

export type ChangeListener = (change: Change) => void;

/** Store listeners hear every change before the view listeners. */
export type ListenPhase = 'store' | 'view';

const listeners: Array<{ phase: ListenPhase; listener: ChangeListener }> = [];
let base: Snapshot = snapshotOf(state);
let revision = 0;
let version = 0;
let drafting = false;
const queue: Change[] = [];
let notifying = false;

/** Subscribes to every change; returns the unsubscribe. */
export function subscribe(listener: ChangeListener, phase: ListenPhase = 'view'): () => void {
  const entry = { phase, listener };
  // Store listeners go before every view listener, whenever they subscribe.
  const at = phase === 'store' ? listeners.findIndex((e) => e.phase === 'view') : -1;
  if (at < 0) listeners.push(entry);
  else listeners.splice(at, 0, entry);
  return () => {
    const index = listeners.indexOf(entry);
    if (index >= 0) listeners.splice(index, 1);
  };
}

function notify(change: Change): void {
  version += 1;
  queue.push(change);
  // A listener that edits in turn is heard after the change it reacted to.
  if (notifying) return;
  notifying = true;
  try {
    for (let next = queue.shift(); next; next = queue.shift()) {
      for (const { listener } of [...listeners]) listener(next);
    }
  } finally {
    notifying = false;
    queue.length = 0;
  }
}

function change(kind: ChangeKind, fields: Partial<Change> = {}): Change {
  return {
    kind, revision, label: '', patches: [], tracked: false, merge: undefined, origin: undefined, replaced: false,
    ...fields,
  };
}

/** The committed revision: it moves on with every edit, undo and redo. */
export function currentRevision(): number {
  return revision;
}

/** Moves on with every change of any kind, drafts included: what a drawing keys on. */
export function changeVersion(): number {
  return version;
}

/** True while a gesture's changes wait for their commit. */
export function isDrafting(): boolean {
  return drafting;
}

/**
 * Commits whatever changed in the live record since the last commit as one
 * edit. Nothing changed: nothing happens and null is returned.
 */
export function commit(label: string, options: EditOptions = {}): Change | null {
  drafting = false;
  const { snapshot, patch } = syncSnapshot(base, state);
  if (patch.length === 0) return null;
  base = snapshot;
  revision += 1;
  const made = change('edit', {
    label,
    patches: [patch],
    tracked: options.tracked ?? true,
    merge: options.merge,
    origin: options.origin,
    replaced: options.replaced ?? false,
  });
  notify(made);
  return made;
}

/** Changes the live record and commits it: the entry point of every edit. */
export function edit(label: string, apply: () => void, options: EditOptions = {}): Change | null {
  try {
    apply();
  } catch (error) {
    // Even a change that failed half-way is committed, so the store never lags the record.
    commit(label, options);
    throw error;
  }
  return commit(label, options);
}

/** A step of a gesture: the record changed and drawings follow; the commit comes when it ends. */
export function draft(apply?: () => void, origin?: unknown): void {
  apply?.();
  drafting = true;
  notify(change('draft', { origin }));
}

/** Puts a step back (undo) or forward again (redo) and commits the result. */
export function applyHistory(kind: 'undo' | 'redo', label: string, patches: readonly Patch[]): Change {
  // Anything changed outside a commit is kept apart from the step taken back.
  commit('', { tracked: false });
  const ordered = kind === 'undo' ? [...patches].reverse() : patches;
  for (const patch of ordered) applyPatch(state, patch, kind === 'undo' ? 'before' : 'after');
  raiseIds(state);
  base = syncSnapshot(base, state).snapshot;
  revision += 1;
  const made = change(kind, { label, patches: ordered });
  notify(made);
  return made;
}

/** The live record was replaced by an opened project: it is the new starting point. */
export function opened(): void {
  drafting = false;
  base = snapshotOf(state);
  revision += 1;
  notify(change('open'));
}

/** The project was closed. */
export function closed(): void {
  drafting = false;
  notify(change('close'));
}
