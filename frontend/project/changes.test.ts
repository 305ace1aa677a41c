import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  applyHistory, changeVersion, commit, currentRevision, draft, edit, isDrafting, subscribe, type Change,
} from './changes';
import { peekIds } from './ids';
import { addSurface } from './surfaces';
import { state } from './state';
import { createProject, showSplash } from './storage/session';
import { projectKey } from './storage/store';
import { installHarness, type Harness } from './storage/testing';

let h: Harness;
let heard: Change[];
let stop: () => void;
let id: string;

beforeEach(() => {
  h = installHarness();
  id = createProject('A');
  heard = [];
  stop = subscribe((change) => heard.push(change));
});
afterEach(() => {
  stop();
  showSplash();
  h.restore();
});

const stored = () => h.store.items.get(projectKey(id));

describe('a commit', () => {
  it('writes once and tells each subscriber once, with the revision and the changed places', () => {
    const revision = currentRevision();
    const made = edit('change Title', () => { state.title = 'LIVE'; state.width = 1280; });
    expect(made).toMatchObject({ kind: 'edit', label: 'change Title', revision: revision + 1, tracked: true });
    expect(heard).toEqual([made]);
    expect(made!.patches[0]!.map((entry) => entry.path)).toEqual([['title'], ['width']]);
    expect(JSON.parse(stored()!)).toMatchObject({ title: 'LIVE', width: 1280 });
  });

  it('that changes nothing writes nothing and tells no one', () => {
    const before = stored();
    h.store.items.clear();
    expect(edit('nothing', () => { state.title = String(state.title); })).toBeNull();
    expect(commit('nothing')).toBeNull();
    expect(heard).toEqual([]);
    expect(h.store.items.size).toBe(0);
    expect(before).toBeDefined();
  });

  it('is made even when the edit fails half-way, so the store never lags the record', () => {
    expect(() => edit('broken', () => { state.title = 'HALF'; throw new Error('boom'); })).toThrow('boom');
    expect(JSON.parse(stored()!).title).toBe('HALF');
    expect(heard).toHaveLength(1);
  });

  it('is stored before any view hears of it, and an edit made by a listener follows the one it answered', () => {
    const order: string[] = [];
    const stopView = subscribe((change) => {
      order.push(`view ${change.label} ${JSON.parse(stored()!).title}`);
      if (change.label === 'first') edit('second', () => { state.title = 'SECOND'; });
    });
    const stopStore = subscribe((change) => order.push(`store ${change.label}`), 'store');
    edit('first', () => { state.title = 'FIRST'; });
    stopView();
    stopStore();
    expect(order).toEqual(['store first', 'view first FIRST', 'store second', 'view second SECOND']);
  });
});

describe('a drag', () => {
  it('changes the drawing version at each step and is committed and stored once at its end', () => {
    const surface = addSurface(state.project.outputs[0])!;
    commit('add');
    const writes = h.store.items.size;
    const versions = [changeVersion()];
    h.store.items.delete(projectKey(id));
    for (const x of [10, 20, 30]) {
      draft(() => { surface.x = x; });
      versions.push(changeVersion());
    }
    expect(isDrafting()).toBe(true);
    expect(new Set(versions).size).toBe(4);
    expect(stored()).toBeUndefined();
    commit('move S/L');
    expect(isDrafting()).toBe(false);
    expect(JSON.parse(stored()!).project.outputs[0].screens[0].x).toBe(30);
    expect(h.store.items.size).toBe(writes);
  });
});

describe('a step taken back', () => {
  it('brings back ids it had handed out without the counters going back', () => {
    const surface = addSurface(state.project.outputs[0])!;
    const added = commit('add surface')!;
    const next = peekIds().surface;
    applyHistory('undo', 'add surface', added.patches);
    expect(state.project.outputs[0]!.screens).toEqual([]);
    applyHistory('redo', 'add surface', added.patches);
    expect(state.project.outputs[0]!.screens[0]!.id).toBe(surface.id);
    expect(peekIds().surface).toBe(next);
  });
});
