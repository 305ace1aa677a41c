import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { addSurface } from '../surfaces';
import { state } from '../state';
import { loadHub } from './hub';
import { importFile, importFromPicker, importMessages as msg } from './importFile';
import { createProject, currentProjectId, showSplash } from './session';
import { projectKey } from './store';
import { installHarness, type Harness } from './testing';

let h: Harness;
beforeEach(() => { h = installHarness(); });
afterEach(() => {
  h.store.refuse = () => false;
  showSplash();
  h.restore();
  vi.useRealTimers();
});

const wrap = (kind: unknown, data: unknown) => JSON.stringify({ app: 'barsmith', kind, version: 1, data });
const file = (text: string, name = 'x.json') => new File([text], name, { type: 'application/json' });

async function importText(text: string, name?: string): Promise<string | undefined> {
  const shown = h.status.length;
  h.report(await importFile(file(text, name), h.context()));
  expect(h.status.length - shown).toBeLessThanOrEqual(1);
  return h.status.length > shown ? h.status.at(-1)![1] : undefined;
}

describe('recognising a file', () => {
  it.each([
    ['text that is not JSON', 'PNG…', msg.unreadable],
    ['JSON without app', '{"kind":"project","data":{}}', msg.notBarsmith],
    ['another app', '{"app":"other","kind":"card","data":{}}', msg.notBarsmith],
    ['a JSON list', '[1,2]', msg.notBarsmith],
    ['JSON null', 'null', msg.notBarsmith],
    ['data null', wrap('project', null), msg.notBarsmith],
    ['data false', wrap('project', false), msg.notBarsmith],
    ['data 0', wrap('project', 0), msg.notBarsmith],
    ['data empty text', wrap('project', ''), msg.notBarsmith],
    ['no data', '{"app":"barsmith","kind":"project"}', msg.notBarsmith],
    ['an output with no project open', wrap('output', { name: 'O' }), msg.openProjectFirst],
    ['a card with no project open', wrap('card', { title: 'T' }), msg.openProjectFirst],
    ['an unknown kind with no project open', wrap('movie', {}), msg.openProjectFirst],
  ])('%s on the splash shows its message and creates nothing', async (_label, text, message) => {
    expect(await importText(text)).toBe(message);
    expect(h.status.at(-1)![0]).toBe('splash');
    expect(h.store.items.size).toBe(0);
    expect(currentProjectId()).toBeNull();
  });
});

describe('a project file', () => {
  it.each([
    ['barsmith-Stage A.json', 'Stage A'],
    ['.json', 'Imported'],
    ['BARSMITH-x.JSON', 'BARSMITH-x'],
    ['barsmith-.Json', 'Imported'],
    ['show.json.bak', 'show.json.bak'],
  ])('%s picked on the splash creates and opens the project %s', async (fileName, name) => {
    expect(await importText(wrap('project', { title: 'FROM FILE' }), fileName)).toBe(msg.projectImported);
    const id = currentProjectId()!;
    expect(loadHub().projects).toEqual([{ id, name, updatedAt: expect.any(Number) }]);
    expect(state.title).toBe('FROM FILE');
    expect((h.store.json(projectKey(id)) as typeof state).project.outputs[0]!.name).toBe('OUTPUT 1');
    expect(h.hooks.showEditor).toHaveBeenCalledOnce();
  });

  it.each([
    ['a project without an outputs list', { project: { outputs: null } }],
    ['a project whose outputs are not records', { project: { outputs: [5] } }],
    ['data that is not a record', 'just text'],
  ])('%s picked on the splash leaves no project behind', async (_label, data) => {
    const before = JSON.stringify(state);
    expect(await importText(wrap('project', data), 'barsmith-bad.json')).toBe(msg.unreadable);
    expect(h.status.at(-1)![0]).toBe('splash');
    expect(loadHub().projects).toEqual([]);
    expect([...h.store.items.keys()].filter((k) => k.startsWith('barsmith-proj-'))).toEqual([]);
    expect(currentProjectId()).toBeNull();
    expect(h.hooks.showEditor).not.toHaveBeenCalled();
    expect(JSON.stringify(state)).toBe(before);
  });

  it('replaces the open project after a yes, keeping its id and name', async () => {
    const id = createProject('Mine');
    expect(await importText(wrap('project', { title: 'NEW', mode: 'map' }), 'barsmith-Other.json')).toBe(msg.projectImported);
    expect(h.hooks.confirm).toHaveBeenCalledWith(msg.replaceQuestion);
    expect(h.status.at(-1)![0]).toBe('panel');
    expect(currentProjectId()).toBe(id);
    expect(loadHub().projects.map((e) => [e.id, e.name])).toEqual([[id, 'Mine']]);
    expect(h.store.json(projectKey(id))).toMatchObject({ title: 'NEW', mode: 'project' });
  });

  it('waits for the answer, and a no changes nothing at all', async () => {
    const id = createProject('Mine');
    state.title = 'KEEP';
    let answer!: (yes: boolean) => void;
    h.hooks.confirm.mockImplementation(() => new Promise((resolve) => { answer = resolve; }));
    const storedBefore = new Map(h.store.items);
    const shown = h.status.length;
    const pending = importFile(file(wrap('project', { title: 'NEW' })), h.context()).then(h.report);
    await vi.waitFor(() => expect(h.hooks.confirm).toHaveBeenCalled());
    expect(state.title).toBe('KEEP');
    answer(false);
    await pending;
    expect(state.title).toBe('KEEP');
    expect(currentProjectId()).toBe(id);
    expect(h.store.items).toEqual(storedBefore);
    expect(h.status).toHaveLength(shown);
  });

  it('refuses data that cannot be loaded into the open project before changing it', async () => {
    createProject('Mine');
    state.title = 'KEEP';
    const before = JSON.stringify(state);
    expect(await importText(wrap('project', { project: {} }))).toBe(msg.unreadable);
    expect(JSON.stringify(state)).toBe(before);
  });
});

describe('an output file', () => {
  it.each([
    ['project', 'Output "LED WALL" imported.'],
    ['map', 'Output "LED WALL" imported — see the Project page.'],
    ['card', 'Output "LED WALL" imported — see the Project page.'],
  ] as const)('imported in %s mode is placed right of the others with new ids', async (mode, message) => {
    const id = createProject('Mine');
    h.mode = mode;
    const first = state.project.outputs[0]!;
    first.width = 3840;
    addSurface(first);
    const data = { id: 1, name: 'LED WALL', px: 5, py: 7, screens: [{ id: 2, label: 'A', card: { pattern: 'smpte' } }, { id: 2, label: 'B' }] };
    expect(await importText(wrap('output', data))).toBe(message);
    const output = state.project.outputs[1]!;
    expect(output).toMatchObject({ id: 2, name: 'LED WALL', px: 3840, py: 0 });
    expect(output.screens.map((s) => s.id)).toEqual([3, 4]);
    expect(output.screens[0]!.card).toMatchObject({ pattern: 'smpte', showGrid: true });
    expect((h.store.json(projectKey(id)) as typeof state).project.outputs).toHaveLength(2);
  });

  it('names a nameless output "OUTPUT" and refuses one whose surfaces are not records', async () => {
    createProject('Mine');
    expect(await importText(wrap('output', { width: 640 }))).toBe('Output "OUTPUT" imported — see the Project page.');
    expect(await importText(wrap('output', { screens: [1] }))).toBe(msg.unreadable);
    expect(state.project.outputs).toHaveLength(2);
  });
});

describe('a card file', () => {
  const design = {
    pattern: 'led', title: 'IMPORTED', overlays: [{ id: 9, type: 'text', text: 'HI', _bbox: [1, 2, 3, 4] }],
    fps: 60, project: { outputs: [] }, width: 3840, height: 2160,
  };

  it.each(['project', 'map'] as const)('in %s mode asks to open a card and changes nothing', async (mode) => {
    createProject('Mine');
    h.mode = mode;
    const before = JSON.stringify(state);
    const stored = new Map(h.store.items);
    expect(await importText(wrap('card', design))).toBe(msg.openCardFirst);
    expect(JSON.stringify(state)).toBe(before);
    expect(h.store.items).toEqual(stored);
  });

  it('on the standalone card copies the card fields present, and the size', async () => {
    const id = createProject('Mine');
    state.bgColor = '#123456';
    expect(await importText(wrap('card', design))).toBe(msg.cardImported);
    expect(state).toMatchObject({ pattern: 'led', title: 'IMPORTED', bgColor: '#123456', width: 3840, height: 2160, fps: 25 });
    expect(state.overlays).toEqual([{ id: 9, type: 'text', text: 'HI' }]);
    expect(state.project.outputs).toHaveLength(1);
    expect(h.hooks.refreshControls).toHaveBeenCalled();
    expect(h.store.json(projectKey(id))).toMatchObject({ title: 'IMPORTED', width: 3840 });
  });

  it('on a surface\'s card keeps the surface\'s rectangle and the standalone size', async () => {
    createProject('Mine');
    const surface = addSurface(state.project.outputs[0]!)!;
    h.surface = surface;
    expect(await importText(wrap('card', design))).toBe(msg.cardImported);
    expect(surface.card).toMatchObject({ pattern: 'led', title: 'IMPORTED' });
    expect(surface).toMatchObject({ w: 960, h: 1080 });
    expect(surface.card).not.toHaveProperty('width');
    expect(surface.card).not.toHaveProperty('fps');
    expect(state).toMatchObject({ width: 1920, height: 1080, title: '' });
  });

  it.each([
    ['a width of 0', { width: 0, height: 500 }, [1920, 1080]],
    ['no width', { height: 500 }, [1920, 1080]],
    ['a width without a height', { width: 800 }, [800, 1080]],
    ['sizes as texts and out of range', { width: '99999', height: '-3' }, [16384, 1]],
  ])('reads %s sensibly', async (_label, size, [width, height]) => {
    createProject('Mine');
    await importText(wrap('card', { title: 'T', ...size }));
    expect([state.width, state.height]).toEqual([width, height]);
  });

  it('turns malformed overlays and layout into empty ones instead of breaking the card', async () => {
    createProject('Mine');
    expect(await importText(wrap('card', { overlays: 'none', layout: [1] }))).toBe(msg.cardImported);
    expect(state.overlays).toEqual([]);
    expect(state.layout).toEqual({});
  });
});

describe('any other kind and the picker', () => {
  it('names an unknown kind and still saves', async () => {
    vi.useFakeTimers({ now: 1000, toFake: ['Date'] });
    const id = createProject('Mine');
    vi.setSystemTime(2000);
    expect(await importText(wrap('movie', { a: 1 }))).toBe('Unknown file kind "movie".');
    expect(loadHub().projects.find((e) => e.id === id)!.updatedAt).toBe(2000);
  });

  it('resets the picker at once so the same file can be picked again', async () => {
    createProject('Mine');
    const picked = file(wrap('output', { name: 'O' }));
    const picker = { files: [picked], value: 'C:\\fakepath\\x.json' };
    const first = importFromPicker(picker, h.context());
    expect(picker.value).toBe('');
    await first;
    await importFromPicker({ files: [picked], value: 'again' }, h.context());
    expect(state.project.outputs.map((o) => o.name)).toEqual(['OUTPUT 1', 'O', 'O']);
    await importFromPicker({ files: [], value: '' }, h.context());
    expect(state.project.outputs).toHaveLength(3);
  });
});
