// A store as a crash during a write, or another tool, can leave it: the
// program starts on the splash, opens what it can, and its writes touch only
// the project and hub entry they mean to change.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cardDefaults } from '../../render/index';
import { state } from '../state';
import { deleteProject, duplicateProject, loadHub, renameProject } from './hub';
import { migrateLegacyState } from './migrate';
import { createProject, currentProjectId, openFailedText, openProject, save, showSplash } from './session';
import { hubKey, projectKey } from './store';
import { installHarness, type Harness } from './testing';

let h: Harness;
beforeEach(() => { h = installHarness(); });
afterEach(() => {
  showSplash();
  h.restore();
});

const entry = (id: string, name: string, updatedAt = 1) => ({ id, name, updatedAt });
const wholeHub = JSON.stringify({ projects: [entry('pa', 'Stage "A"'), entry('pb', 'B'), entry('pc', 'C')] });
const records = { pa: '{"title":"A"}', pb: '{"title":"B"}', pc: '{"title":"C"}' };

/** The store after a crash: every project record in place, the hub as given. */
function damaged(hubText: string | null): void {
  for (const [id, text] of Object.entries(records)) h.store.items.set(projectKey(id), text);
  if (hubText !== null) h.store.items.set(hubKey, hubText);
}

/** Start-up as far as the store goes: the migration, then the splash list. */
function startUp(): string[] {
  migrateLegacyState();
  return loadHub().projects.map((e) => e.id);
}

describe('a damaged hub at start-up', () => {
  it.each<[string, string | null, string[]]>([
    ['missing', null, []],
    ['cut inside the second entry', wholeHub.slice(0, wholeHub.indexOf('"pb"') + 8), ['pa']],
    ['cut just after the second entry', wholeHub.slice(0, wholeHub.indexOf('"pc"') - 7), ['pa', 'pb']],
    ['cut inside the first name', wholeHub.slice(0, 25), []],
    ['empty text', '', []],
    ['stored null', 'null', []],
    ['a list', '[{"id":"pa","name":"A","updatedAt":1}]', []],
    ['projects not a list', '{"projects":{"0":{"id":"pa"}}}', []],
    ['not text of this program', '\u0000\ufffd\ud800garbage', []],
  ])('%s: the splash lists the projects it can read', (_label, hubText, listed) => {
    damaged(hubText);
    expect(startUp()).toEqual(listed);
    expect(currentProjectId()).toBeNull();
    expect(h.store.items.get(hubKey) ?? null).toBe(hubText);
  });

  it('keeps the entries written before the cut when a new project is listed', () => {
    damaged(wholeHub.slice(0, wholeHub.indexOf('"pc"') - 3));
    startUp();
    const id = createProject('New');
    expect(loadHub().projects.map((e) => [e.id, e.name])).toEqual([['pa', 'Stage "A"'], ['pb', 'B'], [id, 'New']]);
    for (const [key, text] of Object.entries(records)) expect(h.store.items.get(projectKey(key))).toBe(text);
  });
});

describe('a damaged project record', () => {
  it.each([
    ['cut short', '{"title":"X","project":{"outp'],
    ['a list', '[1,2]'],
    ['a number', '42'],
    ['empty text', ''],
  ])('%s opens as the default state and is not written by opening', (_label, text) => {
    damaged(wholeHub);
    h.store.items.set(projectKey('pb'), text);
    startUp();
    expect(openProject('pb')).toBe(true);
    expect(state.title).toBe(cardDefaults.title);
    expect(state.project.outputs.map((o) => o.name)).toEqual(['OUTPUT 1']);
    expect(h.store.items.get(projectKey('pb'))).toBe(text);
  });

  it.each([
    ['outputs that are not a list', '{"project":{"outputs":"x"}}'],
    ['an output that is not a record', '{"project":{"outputs":[7]}}'],
    ['nesting deeper than it could be stored again', `{"title":${'['.repeat(20_000)}${']'.repeat(20_000)}}`],
  ])('%s does not open; the splash says so and nothing is written', (_label, text) => {
    damaged(wholeHub);
    h.store.items.set(projectKey('pb'), text);
    const before = new Map(h.store.items);
    startUp();
    const opened = openProject('pb');
    h.show('splash', opened ? null : openFailedText);
    expect(opened).toBe(false);
    expect(currentProjectId()).toBeNull();
    expect(h.status).toEqual([['splash', openFailedText]]);
    expect(h.store.items).toEqual(before);
  });
});

describe('writes touch only what they mean to change', () => {
  const odd = { id: 'pz', name: null, updatedAt: 'soon', extra: [1] };

  it.each<[string, () => void, string[]]>([
    ['saving one project', () => { openProject('pb'); state.title = 'NEW'; save(); }, ['pa', 'pc']],
    ['renaming one project', () => { renameProject('pb', 'Renamed'); }, ['pa', 'pc']],
    ['duplicating one project', () => { duplicateProject('pb', 5); }, ['pa', 'pb', 'pc']],
    ['deleting one project', () => { deleteProject('pb'); }, ['pa', 'pc']],
  ])('%s leaves every other record and hub entry as it was', (_label, act, untouched) => {
    damaged(JSON.stringify({ projects: [entry('pa', 'A'), odd, entry('pb', 'B'), entry('pc', 'C')] }));
    const before = new Map(h.store.items);
    const entriesBefore = loadHub().projects;
    act();
    const projects = (h.store.json(hubKey) as { projects: unknown[] }).projects;
    // An entry of types the program never writes itself survives every hub write.
    expect(projects).toContainEqual(odd);
    for (const id of untouched) {
      expect(h.store.items.get(projectKey(id))).toBe(before.get(projectKey(id)));
      expect(projects).toContainEqual(entriesBefore.find((e) => e.id === id));
    }
  });
});
