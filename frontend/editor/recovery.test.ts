import { describe, expect, it } from 'vitest';
import { normalizeState } from '../project';
import { recoveryNoticeText, restoredIds } from './recovery';
import { recallWhereWeWere } from './sessionMemory';

describe('where the editor was, read back after a lost display process', () => {
  it.each([
    ['everything', '{"projectId":"p1","activeOutputId":2,"editingScreenId":5,"selectedOutputId":2,"selectedScreenId":5}',
      { projectId: 'p1', activeOutputId: 2, editingSurfaceId: 5, selectedOutputId: 2, selectedSurfaceId: 5 }],
    ['the splash', '{"projectId":null,"activeOutputId":null}',
      { projectId: null, activeOutputId: null, editingSurfaceId: null, selectedOutputId: null, selectedSurfaceId: null }],
    ['odd values', '{"projectId":"","activeOutputId":"2","editingScreenId":null,"selectedScreenId":1e999}',
      { projectId: null, activeOutputId: null, editingSurfaceId: null, selectedOutputId: null, selectedSurfaceId: null }],
  ])('%s', (_label, text, where) => {
    expect(recallWhereWeWere(text)).toEqual(where);
  });

  it.each([null, '', 'not json', '[1]', 'null', '7'])('nothing usable in %j', (text) => {
    const where = recallWhereWeWere(text);
    expect(where === null || where.projectId === null).toBe(true);
  });
});

describe('the view restored', () => {
  const { project } = normalizeState({
    mode: 'project',
    project: { outputs: [
      { id: 1, name: 'A', screens: [{ id: 3, label: 'L', x: 0, y: 0, w: 10, h: 10 }] },
      { id: 2, name: 'B', screens: [{ id: 4, label: 'R', x: 0, y: 0, w: 10, h: 10 }] },
    ] },
  });
  const where = (ids: Partial<Record<'activeOutputId' | 'editingScreenId' | 'selectedOutputId' | 'selectedScreenId', number | null>>) => ({
    projectId: 'p', activeOutputId: null, editingSurfaceId: null, selectedOutputId: null, selectedSurfaceId: null, ...ids,
  });

  it.each([
    ['a surface\'s card', { activeOutputId: 1, editingSurfaceId: 3, selectedSurfaceId: 3 }, { activeOutputId: 1, editingSurfaceId: 3, selectedOutputId: null, selectedSurfaceId: 3 }],
    ['a map', { activeOutputId: 2, selectedOutputId: 2 }, { activeOutputId: 2, editingSurfaceId: null, selectedOutputId: 2, selectedSurfaceId: null }],
    ['a surface of another output is not edited', { activeOutputId: 1, editingSurfaceId: 4 }, { activeOutputId: 1, editingSurfaceId: null, selectedOutputId: null, selectedSurfaceId: null }],
    ['an output since deleted', { activeOutputId: 9, editingSurfaceId: 3, selectedOutputId: 9 }, { activeOutputId: null, editingSurfaceId: null, selectedOutputId: null, selectedSurfaceId: null }],
  ])('%s', (_label, ids, expected) => {
    expect(restoredIds(where(ids), project.outputs)).toEqual(expected);
  });
});

it('says what happened in one line', () => {
  expect(recoveryNoticeText('crashed')).toBe('The display process stopped (crashed) and was restarted; your project is as last saved.');
});
