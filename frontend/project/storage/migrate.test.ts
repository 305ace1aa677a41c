import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { state } from '../state';
import { loadHub } from './hub';
import { migrateLegacyState } from './migrate';
import { openProject, save, showSplash } from './session';
import { hubKey, legacyKey, projectKey } from './store';
import { installHarness, type Harness } from './testing';

let h: Harness;
beforeEach(() => { h = installHarness(); });
afterEach(() => {
  h.store.refuse = () => false;
  showSplash(); // a clean close also clears a warning left by the test
  h.restore();
});

const legacy = '{"mode":"map","output":{"name":"WALL","width":3840},"title":"OLD"}';

describe('migration of the one-project store', () => {
  it('moves the legacy text unchanged into a project "My project" and removes the legacy key', () => {
    h.store.items.set(legacyKey, legacy);
    const id = migrateLegacyState(Date.UTC(2026, 0, 1))!;
    expect(id).toBe(`p${Date.UTC(2026, 0, 1).toString(36)}`);
    expect(h.store.items.get(projectKey(id))).toBe(legacy);
    expect(loadHub().projects).toEqual([{ id, name: 'My project', updatedAt: Date.UTC(2026, 0, 1) }]);
    expect(h.store.items.has(legacyKey)).toBe(false);

    openProject(id);
    expect(h.store.items.get(projectKey(id))).toBe(legacy);
    state.title = 'CHANGED';
    save();
    const stored = h.store.json(projectKey(id)) as Record<string, unknown>;
    expect(stored).toMatchObject({ mode: 'project', title: 'CHANGED' });
    expect(stored.output).toBeUndefined();
    expect((stored.project as typeof state.project).outputs[0]).toMatchObject({ id: 1, name: 'WALL', width: 3840 });
  });

  it('appends to an existing hub and does nothing without a legacy key', () => {
    h.store.items.set(hubKey, '{"projects":[{"id":"pa","name":"A","updatedAt":1}]}');
    expect(migrateLegacyState()).toBeNull();
    expect(h.store.items.size).toBe(1);
    h.store.items.set(legacyKey, legacy);
    migrateLegacyState();
    expect(loadHub().projects.map((e) => e.name)).toEqual(['A', 'My project']);
  });

  it.each([
    ['the project record', (key: string) => key.startsWith('barsmith-proj-')],
    ['the hub', (key: string) => key === hubKey],
  ])('a store refusing %s keeps the legacy key and leaves nothing behind, so it runs again', (_label, refuse) => {
    h.store.items.set(legacyKey, legacy);
    h.store.refuse = refuse;
    expect(migrateLegacyState()).toBeNull();
    expect([...h.store.items.keys()]).toEqual([legacyKey]);
    h.store.refuse = () => false;
    expect(migrateLegacyState()).not.toBeNull();
    expect(h.store.items.has(legacyKey)).toBe(false);
  });
});
