import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { commit, edit } from '../changes';
import { state } from '../state';
import { loadHub, saveHub } from './hub';
import {
  createProject, currentProjectId, currentStoreWarning, nextProjectName, openFailedText, openProject, save, showSplash, storeWarningText,
} from './session';
import { hubKey, projectKey } from './store';
import { installHarness, type Harness } from './testing';

let h: Harness;
beforeEach(() => { h = installHarness(); });
afterEach(() => {
  h.store.refuse = () => false;
  showSplash(); // a clean close also clears a warning left by the test
  h.restore();
  vi.useRealTimers();
});

describe('project life', () => {
  it('creates a listed project holding the default state with "OUTPUT 1", and opens it', () => {
    vi.useFakeTimers({ now: 5000 });
    const id = createProject('PROJECT 1');
    expect(currentProjectId()).toBe(id);
    expect(loadHub().projects).toEqual([{ id, name: 'PROJECT 1', updatedAt: 5000 }]);
    const stored = h.store.json(projectKey(id)) as typeof state;
    expect(stored.project.outputs.map((o) => [o.id, o.name, o.screens.length])).toEqual([[1, 'OUTPUT 1', 0]]);
    expect(stored.mode).toBe('card');
    expect(h.hooks.showEditor).toHaveBeenCalledOnce();
    expect(h.hooks.syncNdi).toHaveBeenCalled();
  });

  it('stores a created record in its normalised form', () => {
    const id = createProject('Old', { mode: 'map', output: { name: 'WALL', width: 3840 } });
    const stored = h.store.json(projectKey(id)) as Record<string, unknown>;
    expect(stored.output).toBeUndefined();
    expect(stored.mode).toBe('project');
    expect(state.project.outputs[0]).toMatchObject({ id: 1, name: 'WALL', width: 3840, height: 1080 });
  });

  it('names a new project after the number of hub entries', () => {
    saveHub({ projects: [1, 2, 3].map((n) => ({ id: `p${n}`, name: 'PROJECT 9', updatedAt: n })) });
    expect(nextProjectName()).toBe('PROJECT 4');
  });

  it('saves the whole live record without transient keys and stamps the hub entry', () => {
    const id = createProject('A');
    vi.useFakeTimers({ now: 9000 });
    state.overlays.push({ id: 1, type: 'image', dataURL: 'data:,x', img: {} as never, _bbox: [0, 0, 1, 1] } as never);
    state.title = 'LIVE';
    save();
    const stored = h.store.items.get(projectKey(id))!;
    expect(JSON.parse(stored)).toMatchObject({ title: 'LIVE', overlays: [{ id: 1, dataURL: 'data:,x' }] });
    expect(stored).not.toMatch(/"img"|"_bbox"/);
    expect(loadHub().projects[0]!.updatedAt).toBe(9000);
  });

  it('writes nothing and syncs nothing while no project is open', () => {
    save();
    expect(h.store.items.size).toBe(0);
    expect(h.hooks.syncNdi).not.toHaveBeenCalled();
  });

  it('opens a stored project without writing, and falls back to the defaults for an unreadable record', () => {
    saveHub({ projects: [{ id: 'pa', name: 'A', updatedAt: 1 }] });
    h.store.items.set(projectKey('pa'), '{not json');
    const before = new Map(h.store.items);
    expect(openProject('pa')).toBe(true);
    expect(currentProjectId()).toBe('pa');
    expect(state.project.outputs).toHaveLength(1);
    expect(h.store.items).toEqual(before);
  });

  it('refuses a stored record that cannot be loaded, keeping the splash and the live state', () => {
    h.store.items.set(projectKey('pa'), '{"project":{"outputs":null},"title":"BROKEN"}');
    const before = JSON.stringify(state);
    const opened = openProject('pa');
    h.show('splash', opened ? null : openFailedText);
    expect(opened).toBe(false);
    expect(currentProjectId()).toBeNull();
    expect(JSON.stringify(state)).toBe(before);
    expect(h.hooks.showEditor).not.toHaveBeenCalled();
    expect(h.status).toEqual([['splash', openFailedText]]);
  });

  it('closing saves, forgets the project, shows the splash and stops the senders', () => {
    const id = createProject('A');
    state.title = 'LAST EDIT';
    h.hooks.syncNdi.mockClear();
    showSplash();
    expect((h.store.json(projectKey(id)) as typeof state).title).toBe('LAST EDIT');
    expect(currentProjectId()).toBeNull();
    expect(h.hooks.showSplashView).toHaveBeenCalledOnce();
    expect(h.hooks.syncNdi).toHaveBeenCalledOnce();
  });
});

describe('a store that refuses writes', () => {
  it('keeps the live record, warns once, retries at the next save and clears the warning', () => {
    const id = createProject('A');
    h.store.refuse = (key) => key === projectKey(id);
    state.title = 'EDIT 1';
    commit('edit');
    state.title = 'EDIT 2';
    commit('edit');
    expect(h.warnings).toEqual([storeWarningText]);
    expect(currentStoreWarning()).toBe(storeWarningText);
    expect(state.title).toBe('EDIT 2');
    expect(h.hooks.syncNdi).toHaveBeenCalled();

    h.store.refuse = () => false;
    save();
    expect((h.store.json(projectKey(id)) as typeof state).title).toBe('EDIT 2');
    expect(h.warnings).toEqual([storeWarningText, null]);
    expect(currentStoreWarning()).toBeNull();
  });

  it('warns when only the hub is refused, and re-syncs the senders after the error', () => {
    createProject('A');
    h.store.refuse = (key) => key === hubKey;
    h.hooks.syncNdi.mockClear();
    edit('edit', () => { state.title = 'HUB REFUSED'; });
    expect(h.warnings).toEqual([storeWarningText]);
    expect(h.hooks.syncNdi).toHaveBeenCalledOnce();
  });

  it('lists a created project once the store takes the hub again, so it survives a restart', () => {
    h.store.refuse = () => true;
    const id = createProject('Big logo show', { title: 'KEEP' });
    expect(state.title).toBe('KEEP');
    expect(h.warnings).toEqual([storeWarningText]);
    expect(loadHub().projects).toEqual([]);

    h.store.refuse = () => false;
    save();
    expect(loadHub().projects.map((e) => [e.id, e.name])).toEqual([[id, 'Big logo show']]);
    expect((h.store.json(projectKey(id)) as typeof state).title).toBe('KEEP');
    expect(h.warnings).toEqual([storeWarningText, null]);
  });

  it('clears the warning when another project is opened', () => {
    const id = createProject('A');
    h.store.refuse = () => true;
    save();
    showSplash();
    h.store.refuse = () => false;
    openProject(id);
    expect(h.warnings).toEqual([storeWarningText, null]);
  });
});
