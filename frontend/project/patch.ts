// Snapshots of the live record and what changed between two of them.
// A snapshot is a plain tree that is never changed once made. A commit
// builds the next one by reusing every unchanged subtree of the last, so a
// step of history costs only what the step changed; strings (a logo's data
// text among them) are shared, never copied. Transient keys (`img`, `_bbox`)
// are not part of a snapshot: they are rebuilt from the record.

export type Snapshot = unknown;
export type Path = ReadonlyArray<string | number>;

/** One changed place: the subtree before and after. An empty path is the whole record. */
export interface PatchEntry {
  readonly path: Path;
  readonly before: Snapshot;
  readonly after: Snapshot;
}

/** The changes of one commit; entries never lie inside one another. */
export type Patch = readonly PatchEntry[];

const transientKeys: ReadonlySet<string> = new Set(['_bbox', 'img']);

type Plain = Record<string, unknown>;

function isPlain(value: unknown): value is Plain {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function keysOf(record: Plain): string[] {
  return Object.keys(record).filter((key) => !transientKeys.has(key));
}

/** A snapshot of a live value (records and lists copied, everything else shared). */
export function snapshotOf(value: unknown): Snapshot {
  if (Array.isArray(value)) return value.map(snapshotOf);
  if (isPlain(value)) {
    const copy: Plain = {};
    for (const key of keysOf(value)) copy[key] = snapshotOf(value[key]);
    return copy;
  }
  return value;
}

/** A live copy of a snapshot, free to be changed in place. */
export function thaw(snapshot: Snapshot): unknown {
  return snapshotOf(snapshot);
}

function sameKeys(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((key, i) => key === b[i]);
}

function walkSync(base: Snapshot, live: unknown, path: Array<string | number>, entries: PatchEntry[]): Snapshot {
  if (Array.isArray(live)) {
    if (Array.isArray(base) && base.length === live.length) {
      let next: unknown[] | undefined;
      for (let i = 0; i < live.length; i += 1) {
        path.push(i);
        const item = walkSync(base[i], live[i], path, entries);
        path.pop();
        if (item !== base[i]) (next ??= base.slice())[i] = item;
      }
      return next ?? base;
    }
  } else if (isPlain(live)) {
    const keys = keysOf(live);
    // Same fields in the same order: compare field by field. Otherwise the
    // record is replaced whole, which also keeps its field order exact.
    if (isPlain(base) && sameKeys(Object.keys(base), keys)) {
      let next: Plain | undefined;
      for (const key of keys) {
        path.push(key);
        const field = walkSync(base[key], live[key], path, entries);
        path.pop();
        if (field !== base[key]) (next ??= { ...base })[key] = field;
      }
      return next ?? base;
    }
  } else if (Object.is(base, live)) {
    return base;
  }
  const after = snapshotOf(live);
  entries.push({ path: [...path], before: base, after });
  return after;
}

/**
 * Compares the live record with the snapshot of its last commit. Returns the
 * snapshot of the record as it is now (sharing what did not change) and the
 * changed places; no entries when nothing changed.
 */
export function syncSnapshot(base: Snapshot, live: unknown): { snapshot: Snapshot; patch: Patch } {
  const entries: PatchEntry[] = [];
  const snapshot = walkSync(base, live, [], entries);
  return { snapshot, patch: entries };
}

/** Replaces every field of a record in place, in the snapshot's field order. */
function replaceFields(target: Plain, snapshot: Snapshot): void {
  for (const key of Object.keys(target)) delete target[key];
  Object.assign(target, thaw(snapshot));
}

/**
 * Puts one side of a patch into the live record: each changed place gets a
 * fresh copy of its snapshot. Within a patch no entry lies inside another,
 * so their order does not matter.
 */
export function applyPatch(root: object, patch: Patch, side: 'before' | 'after'): void {
  for (const entry of patch) {
    const value = entry[side];
    if (entry.path.length === 0) {
      replaceFields(root as Plain, value);
      continue;
    }
    let parent = root as Plain;
    for (const step of entry.path.slice(0, -1)) parent = parent[step] as Plain;
    parent[entry.path[entry.path.length - 1]!] = thaw(value);
  }
}

/** Whether two patches change exactly the same places (one typed value after another, say). */
export function samePlaces(a: Patch, b: Patch): boolean {
  return a.length === b.length && a.every((entry, i) => {
    const other = b[i]!;
    return entry.path.length === other.path.length && entry.path.every((step, j) => step === other.path[j]);
  });
}
