import { describe, expect, it } from 'vitest';
import { normalizeState } from '../project';
import { reconcileSenders, type RunningSender } from './reconcile';
import { wantedSources } from './sources';

const state = normalizeState({
  fps: 25,
  project: {
    outputs: [
      { id: 1, name: 'WALL', width: 64, height: 36, ndi: true, screens: [{ id: 2, label: 'S/L', x: 0, y: 0, w: 32, h: 36, ndi: true, card: {} }] },
      { id: 3, name: 'FLOOR', width: 16, height: 9, ndi: true, screens: [] },
    ],
  },
});
const wanted = wantedSources(state);

const running = (entries: [string, Partial<RunningSender>][]) => new Map(entries.map(([id, changes]) => {
  const source = wanted.find((s) => s.id === id);
  return [id, { w: source?.w ?? 8, h: source?.h ?? 8, name: source?.name ?? id, fps: 25, ...changes }];
}));

describe('reconciling the active senders with the wanted sources', () => {
  it.each([
    ['nothing running: each wanted source starts, in order', running([]), 25, ['start out-1', 'start scr-1-2', 'start out-3']],
    ['everything matches: all kept', running([['out-1', {}], ['scr-1-2', {}], ['out-3', {}]]), 25, ['keep out-1', 'keep scr-1-2', 'keep out-3']],
    ['one no longer wanted: stopped first', running([['out-9', {}], ['out-1', {}], ['scr-1-2', {}], ['out-3', {}]]), 25,
      ['stop out-9', 'keep out-1', 'keep scr-1-2', 'keep out-3']],
    ['a new size, a new name: restarted in place', running([['out-1', { w: 65 }], ['scr-1-2', { name: 'old' }], ['out-3', { h: 10 }]]), 25,
      ['restart out-1', 'restart scr-1-2', 'restart out-3']],
    ['a new frame rate: every sender restarted', running([['out-1', {}], ['scr-1-2', {}], ['out-3', {}]]), 50,
      ['restart out-1', 'restart scr-1-2', 'restart out-3']],
  ])('%s', (_label, active, fps, expected) => {
    const steps = reconcileSenders(active, wanted, fps).map((step) => `${step.kind} ${step.kind === 'stop' ? step.id : step.source.id}`);
    expect(steps).toEqual(expected);
  });

  it('stops everything when nothing is wanted', () => {
    expect(reconcileSenders(running([['out-1', {}], ['out-3', {}]]), [], 25)).toEqual([{ kind: 'stop', id: 'out-1' }, { kind: 'stop', id: 'out-3' }]);
  });
});
