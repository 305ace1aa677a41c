import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { deleteProject, duplicateProject, loadHub, readProject, renameProject, saveHub } from './hub';
import { hubKey, projectKey } from './store';
import { confirmDeleteProject } from './splashActions';
import { installHarness, type Harness } from './testing';

let h: Harness;
beforeEach(() => { h = installHarness(); });
afterEach(() => h.restore());

const entry = (id: string, name: string, updatedAt = 1) => ({ id, name, updatedAt });

describe('hub and stored records', () => {
  it.each([
    ['a missing key', undefined],
    ['a stored null', 'null'],
    ['text that does not parse', '{"projects": ['],
    ['a record without a list', '{"projects": "p1"}'],
    ['a list', '[1, 2]'],
  ])('%s reads as an empty hub', (_label, text) => {
    if (text !== undefined) h.store.items.set(hubKey, text);
    expect(loadHub()).toEqual({ projects: [] });
  });

  it('writes the hub compactly and reads it back', () => {
    saveHub({ projects: [entry('pa1', 'A')] });
    expect(h.store.items.get(hubKey)).toBe('{"projects":[{"id":"pa1","name":"A","updatedAt":1}]}');
    expect(loadHub().projects).toEqual([entry('pa1', 'A')]);
  });

  it('reads a project record, or null when it is missing or does not parse', () => {
    h.store.items.set(projectKey('good'), '{"fps":50}');
    h.store.items.set(projectKey('bad'), '{fps');
    h.store.items.set(projectKey('nul'), 'null');
    h.store.items.set(projectKey('num'), '5');
    expect(readProject('good')).toEqual({ fps: 50 });
    expect(readProject('bad')).toBeNull();
    expect(readProject('nul')).toBeNull();
    expect(readProject('num')).toBeNull();
    expect(readProject('none')).toBeNull();
  });

  it('renames as typed without touching order, updatedAt or the record', () => {
    saveHub({ projects: [entry('a', 'A', 5), entry('b', 'B', 9)] });
    h.store.items.set(projectKey('a'), '{"x":1}');
    renameProject('a', '  ');
    expect(loadHub().projects).toEqual([entry('a', '  ', 5), entry('b', 'B', 9)]);
    expect(h.store.items.get(projectKey('a'))).toBe('{"x":1}');
  });

  it('duplicates the stored text unchanged under a new id, named with " 2", not opened', () => {
    saveHub({ projects: [entry('a', 'Stage', 5)] });
    h.store.items.set(projectKey('a'), '{"mode":"map","output":{"name":"WALL"}}');
    const copy = duplicateProject('a', 1000)!;
    expect(copy).toMatch(/^prs\d{1,4}$/);
    expect(loadHub().projects).toEqual([entry('a', 'Stage', 5), entry(copy, 'Stage 2', 1000)]);
    expect(h.store.json(projectKey(copy))).toEqual({ mode: 'map', output: { name: 'WALL' } });
    expect(h.hooks.showEditor).not.toHaveBeenCalled();
  });

  it('duplicates a missing source as an empty record', () => {
    saveHub({ projects: [entry('a', 'A')] });
    const copy = duplicateProject('a')!;
    expect(h.store.items.get(projectKey(copy))).toBe('{}');
  });

  it.each([
    ['the record', (key: string) => key.startsWith('barsmith-proj-')],
    ['the hub', (key: string) => key === hubKey],
  ])('a store refusing %s leaves no half-made copy', (_label, refuse) => {
    saveHub({ projects: [entry('a', 'A')] });
    h.store.items.set(projectKey('a'), '{}');
    const before = new Map(h.store.items);
    h.store.refuse = refuse;
    expect(duplicateProject('a')).toBeNull();
    expect(h.store.items).toEqual(before);
  });

  it('deletes the entry and the record, and keeps the record while the hub cannot be written', () => {
    saveHub({ projects: [entry('a', 'A'), entry('b', 'B')] });
    h.store.items.set(projectKey('a'), '{}');
    h.store.refuse = () => true;
    expect(deleteProject('a')).toBe(false);
    expect(h.store.items.has(projectKey('a'))).toBe(true);
    h.store.refuse = () => false;
    expect(deleteProject('a')).toBe(true);
    expect(loadHub().projects).toEqual([entry('b', 'B')]);
    expect(h.store.items.has(projectKey('a'))).toBe(false);
  });
});

describe('deleting from the splash', () => {
  it('asks with the project name and deletes only after a yes', async () => {
    saveHub({ projects: [entry('a', 'Stage A')] });
    h.store.items.set(projectKey('a'), '{}');
    h.answer = false;
    expect(await confirmDeleteProject('a', h.hooks.confirm)).toBe(false);
    expect(h.hooks.confirm).toHaveBeenCalledWith('Delete project "Stage A"? This cannot be undone.');
    expect(loadHub().projects).toHaveLength(1);
    expect(h.store.items.has(projectKey('a'))).toBe(true);
    h.answer = true;
    expect(await confirmDeleteProject('a', h.hooks.confirm)).toBe(true);
    expect(loadHub().projects).toEqual([]);
    expect(h.store.items.has(projectKey('a'))).toBe(false);
  });
});
