import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cardFieldOrder } from '../../render';
import { addSurface } from '../surfaces';
import { state } from '../state';
import { saveHub } from './hub';
import {
  cardFileFields, fileText, saveCardFile, saveOutputFile, saveProjectFile, saveStoredProjectFile,
} from './files';
import { createProject, showSplash } from './session';
import { cancelledOutcome, savedOutcome, type SaveOutcome } from '../handOff';
import { projectKey } from './store';
import { installHarness, type Harness } from './testing';

let h: Harness;
beforeEach(() => {
  h = installHarness();
  createProject('A');
});
afterEach(() => {
  showSplash();
  h.restore();
});

async function lastFile(): Promise<{ name: string; type: string; text: string; json: { kind: string; data: Record<string, unknown> } }> {
  const file = h.files.at(-1)!;
  const text = await file.text;
  return { name: file.name, type: file.type, text, json: JSON.parse(text) };
}

describe('the file wrapper', () => {
  it('writes app, kind, version, data in this order with two-space indentation and no transient keys', () => {
    const text = fileText('output', { name: 'X', screens: [{ card: { overlays: [{ img: 1, _bbox: [1], text: 'T' }] } }] });
    expect(Object.keys(JSON.parse(text))).toEqual(['app', 'kind', 'version', 'data']);
    expect(text.startsWith('{\n  "app": "barsmith",\n  "kind": "output",\n  "version": 1,\n  "data": {\n    "name"')).toBe(true);
    expect(text).not.toMatch(/"img"|"_bbox"/);
  });
});

describe('the card file', () => {
  it('lists the card defaults in their order, then the size, then the settings added later', () => {
    expect(cardFileFields).toEqual(cardFieldOrder);
  });

  it('holds exactly those fields from the standalone card, named "design"', async () => {
    state.title = 'HELLO';
    state.width = 1280;
    state.overlays.push({ id: 3, type: 'image', dataURL: 'data:,', img: {} as never, _bbox: [0, 0, 1, 1] } as never);
    h.show('panel', await saveCardFile(h.handOff, h.surface));
    const file = await lastFile();
    expect(file.name).toBe('barsmith-card_design.json');
    expect(file.type).toBe('application/json');
    expect(file.json.kind).toBe('card');
    expect(Object.keys(file.json.data)).toEqual([...cardFileFields]);
    expect(file.json.data).toMatchObject({ title: 'HELLO', width: 1280, height: 1080 });
    expect(file.text).not.toMatch(/"img"|"_bbox"|"fps"|"duration"|"countDown"|"project"/);
    expect(h.status.at(-1)).toEqual(['panel', 'Card design saved.']);
  });

  it('carries an edited surface\'s size and sanitised label', async () => {
    const output = state.project.outputs[0]!;
    const surface = addSurface(output)!;
    surface.label = 'IMAG L';
    surface.w = 640;
    surface.h = 360;
    (surface.card as unknown as Record<string, unknown>).width = 9999;
    h.surface = surface;
    h.show('panel', await saveCardFile(h.handOff, h.surface));
    const file = await lastFile();
    expect(file.name).toBe('barsmith-card_IMAG_L.json');
    expect(file.json.data).toMatchObject({ width: 640, height: 360 });
  });
});

describe('project and output files', () => {
  it('saves the live state as "barsmith-project.json"', async () => {
    state.title = 'LIVE';
    h.show('panel', await saveProjectFile(h.handOff));
    const file = await lastFile();
    expect(file.name).toBe('barsmith-project.json');
    expect(file.json).toMatchObject({ kind: 'project', data: { title: 'LIVE', project: { outputs: [{ name: 'OUTPUT 1' }] } } });
    expect(h.status.at(-1)).toEqual(['panel', 'Project saved.']);
  });

  it('saves an output with its surfaces under its sanitised name', async () => {
    const output = state.project.outputs[0]!;
    output.name = 'LED-WALL (main)';
    output.ndi = true;
    addSurface(output);
    h.show('panel', await saveOutputFile(h.handOff, output));
    const file = await lastFile();
    expect(file.name).toBe('barsmith-output_LED-WALL_main_.json');
    expect(file.json.data).toMatchObject({ name: 'LED-WALL (main)', ndi: true, screens: [{ label: 'S/L' }] });
    expect(h.status.at(-1)).toEqual(['panel', 'Output "LED-WALL (main)" saved.']);
  });

  it('saves a splash row\'s stored record as it is, showing nothing', async () => {
    saveHub({ projects: [{ id: 'pq', name: 'Stage A', updatedAt: 1 }] });
    h.store.items.set(projectKey('pq'), '{"mode":"map","title":"STORED"}');
    const shown = h.status.length;
    h.show('splash', await saveStoredProjectFile(h.handOff, 'pq'));
    const file = await lastFile();
    expect(file.name).toBe('barsmith-Stage_A.json');
    expect(file.json.data).toEqual({ mode: 'map', title: 'STORED' });
    expect(h.status).toHaveLength(shown);
  });
});

describe('what the status says once the save dialog has answered', () => {
  const projectSave = () => saveProjectFile(h.handOff);
  const cardSave = () => saveCardFile(h.handOff, null);
  const outputSave = () => saveOutputFile(h.handOff, state.project.outputs[0]!);
  it.each<[string, () => Promise<string>, SaveOutcome, [string, string]]>([
    ['a written project names its file', projectSave, savedOutcome, ['panel', 'Project saved as barsmith-project.json.']],
    ['a written card design', cardSave, savedOutcome, ['panel', 'Card design saved as barsmith-card_design.json.']],
    ['a written output', outputSave, savedOutcome, ['panel', 'Output "OUTPUT 1" saved as barsmith-output_OUTPUT_1.json.']],
    ['a file the user renamed in the dialog', projectSave, { kind: 'saved', name: 'show night 2.json' }, ['panel', 'Project saved as show night 2.json.']],
    ['a cancelled dialog', projectSave, cancelledOutcome, ['panel', 'Not saved: the save dialog was cancelled.']],
    ['a folder that cannot be written', cardSave, { kind: 'failed', error: 'Permission denied' }, ['panel', 'Could not save: Permission denied']],
  ])('%s', async (_label, save, outcome, expected) => {
    h.outcome = outcome;
    h.show('panel', await save());
    expect(h.status.at(-1)).toEqual(expected);
  });

  it('reports a splash row\'s save on the splash once the host has answered, and a download not at all', async () => {
    saveHub({ projects: [{ id: 'pq', name: 'Stage A', updatedAt: 1 }] });
    const shown = h.status.length;
    h.show('splash', await saveStoredProjectFile(h.handOff, 'pq'));
    expect(h.status).toHaveLength(shown);
    for (const [outcome, text] of [
      [savedOutcome, 'Project saved as barsmith-Stage_A.json.'],
      [cancelledOutcome, 'Not saved: the save dialog was cancelled.'],
      [{ kind: 'failed', error: 'No space left on device' }, 'Could not save: No space left on device'],
    ] as const) {
      h.outcome = outcome;
      h.show('splash', await saveStoredProjectFile(h.handOff, 'pq'));
      expect(h.status.at(-1)).toEqual(['splash', text]);
    }
  });

  it('shows nothing before the answer: the status follows the dialog, not the hand-off', async () => {
    let answer: (outcome: SaveOutcome) => void = () => {};
    h.outcome = cancelledOutcome;
    const waiting = { ...h.handOff, saveBlob: () => new Promise<SaveOutcome>((resolve) => { answer = resolve; }) };
    const saving = saveProjectFile(waiting).then((text) => h.show('panel', text));
    await Promise.resolve();
    expect(h.status).toEqual([]);
    answer(cancelledOutcome);
    await saving;
    expect(h.status).toEqual([['panel', 'Not saved: the save dialog was cancelled.']]);
  });
});
