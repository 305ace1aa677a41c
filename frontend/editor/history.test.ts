import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  addOutput, addSurface, applyHistory, cloneRecord, commit, createProject, deleteOutput, deleteSurface, draft,
  duplicateOutput, duplicateSurface, edit, importOutput, projectKey, showSplash, state, subscribe,
} from '../project';
import { installHarness, type Harness } from '../project/storage/testing';
import { createHistory, historyLimit, type History, type StepView } from './history';

const view: StepView = { mode: 'project', activeOutputId: 1, editingSurfaceId: null };
const logo = `data:image/png;base64,${'A'.repeat(2_000_000)}`;

const fixture = {
  title: 'SHOW',
  overlays: [{ id: 7, type: 'text', text: 'HELLO', x: 0.5, y: 0.3, size: 0.05 }, { id: 8, type: 'image', name: 'logo.png', dataURL: logo, x: 0.5, y: 0.7, scale: 0.15 }],
  project: {
    outputs: [{
      id: 1, name: 'OUTPUT 1', width: 1920, height: 1080, px: 0, py: 0,
      screens: [
        { id: 2, label: 'S/L', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', include: true, card: {} },
        { id: 3, label: 'S/R', x: 960, y: 0, w: 960, h: 1080, color: '#ff5a5a', include: true, card: {} },
      ],
    }],
  },
};

let h: Harness;
let history: History;
let stop: () => void;
let id: string;

beforeEach(() => {
  h = installHarness();
  history = createHistory(applyHistory);
  stop = subscribe((change) => history.hear(change, view));
  id = createProject('Show', cloneRecord(fixture));
});
afterEach(() => {
  stop();
  showSplash();
  h.restore();
});

const output = () => state.project.outputs[0]!;
const surface = (i = 0) => output().screens[i]!;
const stored = () => h.store.items.get(projectKey(id))!;

/** A drag: the record changes at each pointer step, committed once at release. */
function drag(label: string, steps: Array<() => void>): void {
  for (const step of steps) draft(step);
  commit(label);
}

/** One typed value: each keystroke an edit, merged into one step until committed. */
function typed(label: string, merge: string, values: string[], write: (value: string) => void): void {
  for (const value of values) edit(label, () => write(value), { merge });
  history.seal();
}

describe('every kind of edit is one step that undo and redo take back and forward exactly', () => {
  it.each<[string, () => void]>([
    ['a surface dragged', () => drag('move S/L', [() => { surface().x = 40; }, () => { surface().x = 80; surface().y = 12; }])],
    ['a surface resized', () => drag('resize S/R', [() => { surface(1).w = 500; }, () => { surface(1).w = 480; surface(1).h = 600; }])],
    ['a card element dragged (a new layout entry)', () => drag('move counter', [() => { state.layout.counter = { x: 0.2, y: 0.2 }; }, () => { state.layout.counter = { x: 0.3, y: 0.4 }; }])],
    ['an overlay dragged', () => drag('move "HELLO"', [() => { state.overlays[0]!.x = 0.1; }, () => { state.overlays[0]!.y = 0.9; }])],
    ['an output dragged', () => drag('move OUTPUT 1', [() => { output().px = 100; }, () => { output().py = 50; }])],
    ['a typed number', () => { edit('change W', () => { state.width = 1280; }); }],
    ['a typed text, keystroke by keystroke', () => typed('change Title', 'control:title', ['SHOWS', 'SHOWS 2', 'SHOWS 23'], (v) => { state.title = v; })],
    ['a colour pick', () => typed('change Lines', 'control:fgColor', ['#ff0000', '#00ff00'], (v) => { state.fgColor = v; })],
    ['a check box', () => { edit('untick Grid', () => { state.showGrid = false; }); }],
    ['the frame code ticked on a surface\'s card', () => { edit('tick Frame code', () => { surface().card.showFrameCode = true; }); }],
    ['the frame code dragged', () => drag('move frame code', [() => { state.layout.frameCode = { x: 0.5, y: 0.5 }; }, () => { state.layout.frameCode = { x: 0.5, y: 0.2 }; }])],
    ['a preset choice', () => { edit('change Preset', () => { state.width = 3840; state.height = 2160; }); }],
    ['a surface added', () => { edit('add surface', () => { addSurface(output()); }); }],
    ['a surface deleted', () => { edit('delete S/L', () => { deleteSurface(output(), surface()); }); }],
    ['a surface duplicated', () => { edit('duplicate S/R', () => { duplicateSurface(output(), surface(1)); }); }],
    ['an output added', () => { edit('add output', () => { addOutput(state); }); }],
    ['an output duplicated', () => { edit('duplicate OUTPUT 1', () => { duplicateOutput(state, output()); }); }],
    ['an output deleted', () => {
      edit('add output', () => { addOutput(state); });
      edit('delete OUTPUT 1', () => { deleteOutput(state, output()); });
    }],
    ['an overlay added', () => { edit('add text', () => { state.overlays.push({ id: 9, type: 'text', text: 'SAMPLE TEXT', x: 0.5, y: 0.3, size: 0.05 }); }); }],
    ['a logo deleted', () => { edit('delete logo.png', () => { state.overlays.splice(1, 1); }); }],
    ['overlays reordered', () => { edit('reorder overlays', () => { state.overlays.reverse(); }); }],
    ['an output file imported', () => { edit('import output', () => { importOutput(state, { name: 'STAGE', width: 3840, screens: [{ label: 'A', card: {} }] }); }); }],
    ['a source ticked for NDI', () => { edit('change NDI sources', () => { surface(1).ndi = true; }); }],
  ])('%s', (_name, act) => {
    const beforeText = stored();
    const beforeRecord = cloneRecord(state);
    const steps = history.counts().undo;
    act();
    const afterText = stored();
    expect(afterText).not.toBe(beforeText);
    const made = history.counts().undo - steps;
    for (let i = 0; i < made; i += 1) history.undo();
    expect(stored()).toBe(beforeText);
    expect(cloneRecord(state)).toEqual(beforeRecord);
    for (let i = 0; i < made; i += 1) history.redo();
    expect(stored()).toBe(afterText);
    // Every act above is one step, but the deletion that needs a second output first.
    expect(made).toBe(_name === 'an output deleted' ? 2 : 1);
  });
});

describe('the history', () => {
  it('names the steps and forgets what was undone once a new edit is made', () => {
    edit('change W', () => { state.width = 1280; });
    drag('move S/L', [() => { surface().x = 40; }]);
    expect([history.undoLabel(), history.redoLabel()]).toEqual(['move S/L', null]);
    history.undo();
    expect([history.undoLabel(), history.redoLabel()]).toEqual(['change W', 'move S/L']);
    edit('untick Grid', () => { state.showGrid = false; });
    expect(history.counts()).toEqual({ undo: 2, redo: 0 });
  });

  it('keeps a typed value\'s keystrokes together until it is committed, and no further', () => {
    typed('change Title', 'control:title', ['A', 'AB'], (v) => { state.title = v; });
    typed('change Title', 'control:title', ['ABC'], (v) => { state.title = v; });
    expect(history.counts().undo).toBe(2);
    history.undo();
    expect(state.title).toBe('AB');
    history.undo();
    expect(state.title).toBe('SHOW');
  });

  it(`keeps at most ${historyLimit} steps, the newest`, () => {
    for (let i = 1; i <= historyLimit + 5; i += 1) edit(`change W ${i}`, () => { state.width = 100 + i; });
    expect(history.counts().undo).toBe(historyLimit);
    while (history.undo());
    expect(state.width).toBe(105);
  });

  it('is empty for a project just opened or created, and after the splash', () => {
    edit('change W', () => { state.width = 1280; });
    createProject('Other');
    expect(history.counts()).toEqual({ undo: 0, redo: 0 });
    expect(history.undo()).toBeNull();
    edit('change W', () => { state.width = 1280; });
    showSplash();
    expect(history.counts()).toEqual({ undo: 0, redo: 0 });
  });

  it('keeps no copy of a picture\'s data: a step holds only the places it changed', () => {
    const places: unknown[] = [];
    const listen = subscribe((change) => { for (const patch of change.patches) places.push(...patch.map((entry) => entry.path)); });
    for (let i = 0; i < 3; i += 1) edit('move "HELLO"', () => { state.overlays[0]!.x = i / 10; });
    edit('move logo.png', () => { state.overlays[1]!.x = 0.9; });
    listen();
    expect(places).toEqual([['overlays', 0, 'x'], ['overlays', 0, 'x'], ['overlays', 0, 'x'], ['overlays', 1, 'x']]);
    history.undo();
    expect(state.overlays[1]!.dataURL).toBe(logo);
  });
});
