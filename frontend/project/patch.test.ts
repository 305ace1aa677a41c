import { describe, expect, it } from 'vitest';
import { applyPatch, snapshotOf, syncSnapshot, thaw } from './patch';

type Tree = Record<string, unknown>;

/** The record before and after an edit, and what undo and redo must give back. */
function roundTrip(before: Tree, change: (live: Tree) => void) {
  const live = thaw(before) as Tree;
  const base = snapshotOf(live);
  change(live);
  const after = JSON.stringify(live);
  const { snapshot, patch } = syncSnapshot(base, live);
  applyPatch(live, patch, 'before');
  const undone = JSON.stringify(live);
  applyPatch(live, patch, 'after');
  return { patch, snapshot, base, undone, redone: JSON.stringify(live), after };
}

describe('the changes between two snapshots', () => {
  it.each<[string, Tree, (live: Tree) => void, Array<Array<string | number>>]>([
    ['a field', { a: 1, b: { c: 'x' } }, (t) => { (t.b as Tree).c = 'y'; }, [['b', 'c']]],
    ['two fields of different records', { a: 1, b: { c: 'x' } }, (t) => { t.a = 2; (t.b as Tree).c = 'y'; }, [['a'], ['b', 'c']]],
    ['a field added: the record whole', { a: 1, b: { c: 'x' } }, (t) => { (t.b as Tree).d = 1; }, [['b']]],
    ['a field removed: the record whole', { a: 1, b: { c: 'x', d: 2 } }, (t) => { delete (t.b as Tree).c; }, [['b']]],
    ['a list grown: the list whole', { l: [{ id: 1 }] }, (t) => { (t.l as unknown[]).push({ id: 2 }); }, [['l']]],
    ['an item of a list', { l: [{ id: 1, x: 0 }, { id: 2, x: 0 }] }, (t) => { ((t.l as Tree[])[1]!).x = 5; }, [['l', 1, 'x']]],
    ['a list reordered, item by item', { l: [{ id: 1 }, { id: 2 }] }, (t) => { (t.l as unknown[]).reverse(); }, [['l', 0, 'id'], ['l', 1, 'id']]],
    ['the top record\'s fields', { a: 1 }, (t) => { t.z = 1; }, [[]]],
  ])('%s', (_name, before, change, paths) => {
    const result = roundTrip(before, change);
    expect(result.patch.map((entry) => entry.path)).toEqual(paths);
    // Undo gives back the very text, field order included; redo the edited one.
    expect(result.undone).toBe(JSON.stringify(before));
    expect(result.redone).toBe(result.after);
  });

  it('finds nothing when nothing changed, and keeps the very snapshot', () => {
    const live = { a: [1, { b: 'c' }], d: { e: null } };
    const base = snapshotOf(live);
    const { snapshot, patch } = syncSnapshot(base, live);
    expect(patch).toEqual([]);
    expect(snapshot).toBe(base);
  });

  it('shares every unchanged part, and a picture\'s data text, with the last snapshot', () => {
    const logo = `data:image/png;base64,${'A'.repeat(2_000_000)}`;
    const live = { overlays: [{ id: 1, dataURL: logo }], project: { outputs: [{ id: 1, screens: [] as unknown[] }] }, title: 'A' };
    const base = snapshotOf(live) as typeof live;
    live.title = 'B';
    const { snapshot } = syncSnapshot(base, live);
    const next = snapshot as typeof live;
    expect(next.overlays).toBe(base.overlays);
    expect(next.project).toBe(base.project);
    expect(next.overlays[0]!.dataURL).toBe(logo);
  });

  it('leaves out the in-memory fields: a new picture or box is no change, and undo does not bring them back', () => {
    const live = { overlays: [{ id: 1, x: 0.5 }] as Array<Record<string, unknown>> };
    const base = snapshotOf(live);
    live.overlays[0]!.img = {};
    live.overlays[0]!._bbox = [0, 0, 1, 1];
    expect(syncSnapshot(base, live).patch).toEqual([]);
    expect(snapshotOf(live)).toEqual({ overlays: [{ id: 1, x: 0.5 }] });
  });

  it('puts fresh copies into the record: changing it later leaves the step as it was', () => {
    const live = { b: { c: 1 } };
    const base = snapshotOf(live);
    live.b = { c: 2 };
    const { patch } = syncSnapshot(base, live);
    applyPatch(live, patch, 'before');
    live.b.c = 99;
    applyPatch(live, patch, 'before');
    expect(live.b.c).toBe(1);
  });
});
