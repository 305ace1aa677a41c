import { describe, expect, it } from 'vitest';
import { cardDefaults } from '../render/index';
import { peekIds } from './ids';
import { normalizeState, ProjectFormatError } from './normalize';
import { makeOutput, deriveSurfaceCard, defaultCard } from './record';
import { cloneRecord, stripTransient } from './serialize';
import { loadState, state } from './state';

const surface = (id: number, extra: object = {}) => ({ id, label: 'S', x: 0, y: 0, w: 100, h: 50, color: '#00e08a', card: {}, ...extra });

describe('normalizeState', () => {
  it('turns an empty record into the defaults with one output', () => {
    const s = normalizeState({});
    expect(s).toMatchObject({ ...cardDefaults, width: 1920, height: 1080, fps: 25, duration: 10, countDown: false, mode: 'card' });
    expect(s.project.outputs).toEqual([makeOutput(1, 'OUTPUT 1')]);
    // Lists and maps are fresh, never the shared defaults.
    expect(s.overlays).not.toBe(cardDefaults.overlays);
    expect(s.layout).not.toBe(cardDefaults.layout);
  });

  it('gives the default output the factory fields and values, in order', () => {
    expect(Object.entries(normalizeState({}).project.outputs[0]!)).toEqual([
      ['id', 1], ['name', 'OUTPUT 1'], ['width', 1920], ['height', 1080], ['px', 0], ['py', 0],
      ['animation', 'none'], ['animAngle', ''], ['animColor', '#ffffff'], ['screens', []],
    ]);
  });

  it('turns a legacy single output and "map" mode into a project', () => {
    const s = normalizeState({ mode: 'map', output: { name: 'WALL', width: 3840 } });
    expect(s.project.outputs).toEqual([{ ...makeOutput(1, 'WALL'), width: 3840 }]);
    expect(s).not.toHaveProperty('output');
    expect(s.mode).toBe('project');
  });

  it('keeps project (the same object) and drops output when both are present', () => {
    const project = { outputs: [{ ...makeOutput(4, 'A'), screens: [] }] };
    const s = normalizeState({ output: { name: 'OLD' }, project });
    expect(s.project).toBe(project);
    expect(s.project.outputs.map((o) => o.name)).toEqual(['A']);
    expect(s).not.toHaveProperty('output');
  });

  it('completes outputs with factory fields and surface cards with full defaults', () => {
    const s = normalizeState({ project: { outputs: [{ name: 'X', screens: [surface(3, { card: { pattern: 'smpte' } })] }, {}] } });
    const [a, b] = s.project.outputs;
    expect(a).toMatchObject({ ...makeOutput(0, 'X'), screens: [expect.anything()] });
    expect(b).toEqual(makeOutput(0, ''));
    expect(a!.screens[0]!.card).toEqual({ ...defaultCard(), pattern: 'smpte' });
  });

  it('completes an output whose surface list is null with an empty one', () => {
    const s = normalizeState({ project: { outputs: [{ id: 3, name: 'N', screens: null }] } });
    expect(s.project.outputs[0]).toEqual({ ...makeOutput(3, 'N'), screens: [] });
  });

  it('keeps unknown fields and surfaces as stored', () => {
    const s = normalizeState({ extra: { a: 1 }, project: { outputs: [{ screens: [{ id: 9, card: null, rot: 30 }] }] } });
    expect((s as unknown as Record<string, unknown>).extra).toEqual({ a: 1 });
    expect(s.project.outputs[0]!.screens[0]).toEqual({ id: 9, rot: 30, card: defaultCard() });
  });

  it.each([
    ['null overlays', { overlays: null }, []],
    ['overlays not a list', { overlays: 'x' }, []],
    ['entries that are not records', { overlays: [null, { id: 1, type: 'text', x: 0, y: 0 }, 3] }, [{ id: 1, type: 'text', x: 0, y: 0 }]],
    ['hand-edited transient fields', { overlays: [{ id: 1, type: 'image', dataURL: 'x', img: { width: 5, height: 5 }, _bbox: [0, 0, 1, 1] }] }, [{ id: 1, type: 'image', dataURL: 'x' }]],
  ])('reads %s as a usable list', (_name, raw, overlays) => {
    expect(normalizeState(raw).overlays).toEqual(overlays);
    expect(normalizeState({ project: { outputs: [{ screens: [surface(2, { card: raw })] }] } }).project.outputs[0]!.screens[0]!.card.overlays).toEqual(overlays);
  });

  it('copies layout shallowly', () => {
    const layout = { counter: { x: 0.25, y: 0.75 } };
    const s = normalizeState({ layout });
    expect(s.layout).toEqual(layout);
    expect(s.layout).not.toBe(layout);
  });

  it.each([
    ['duration 0', { duration: 0 }, { duration: 1, fps: 25 }],
    ['duration as text', { duration: '12' }, { duration: 12, fps: 25 }],
    ['duration not a number', { duration: 'x' }, { duration: 10, fps: 25 }],
    ['fps 0', { fps: 0 }, { duration: 10, fps: 25 }],
    ['fps 1', { fps: 1 }, { duration: 10, fps: 1 }],
    ['fps as text', { fps: '50' }, { duration: 10, fps: 50 }],
  ])('repairs unusable timing: %s', (_name, raw, timing) => {
    expect(normalizeState(raw)).toMatchObject(timing);
  });

  it.each([
    ['not an object', [1, 2]],
    ['a project without outputs', { project: {} }],
    ['outputs not a list', { project: { outputs: {} } }],
    ['an output that is not a record', { project: { outputs: [null] } }],
    ['surfaces not a list', { project: { outputs: [{ screens: 'x' }] } }],
    ['a legacy output with bad surfaces', { output: { screens: [1] } }],
  ])('refuses %s', (_name, raw) => {
    expect(() => normalizeState(raw)).toThrow(ProjectFormatError);
  });

  it('ignores a parsed __proto__ key', () => {
    const raw = JSON.parse('{"__proto__": {"polluted": true}, "project": {"outputs": [{"__proto__": {"polluted": true}}]}}');
    const s = normalizeState(raw);
    expect(Object.getPrototypeOf(s)).toBe(Object.prototype);
    expect((s as unknown as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.getPrototypeOf(s.project.outputs[0])).toBe(Object.prototype);
  });
});

describe('loadState', () => {
  it('replaces the live record in place, dropping fields the new record lacks', () => {
    const live = state;
    loadState({ title: 'FIRST', leftover: 1 });
    loadState({ title: 'SECOND', mode: 'map' });
    expect(state).toBe(live);
    expect(live).toMatchObject({ title: 'SECOND', mode: 'project' });
    expect(live).not.toHaveProperty('leftover');
  });

  it('refuses a project without outputs before touching the live record', () => {
    loadState({ title: 'KEEP' });
    const before = JSON.stringify(state);
    expect(() => loadState({ title: 'NEW', project: { screens: [] } })).toThrow(ProjectFormatError);
    expect(JSON.stringify(state)).toBe(before);
  });

  it('loading the live record itself keeps it intact', () => {
    loadState({ title: 'SELF', project: { outputs: [{ id: 2, screens: [surface(5)] }] } });
    loadState(state);
    expect(state.title).toBe('SELF');
    expect(state.project.outputs[0]!.screens[0]!.id).toBe(5);
  });

  it.each([
    ['surfaces 3 and 7, outputs 1 and 4', [{ id: 1, screens: [surface(3)] }, { id: 4, screens: [surface(7)] }], 5, 8],
    ['no surfaces', [{ id: 1, screens: [] }], 2, 2],
    ['no outputs', undefined, 2, 2],
    ['outputs without ids', [{}, {}], 1, 2],
  ])('recomputes the next ids after loading %s', (_name, outputs, nextOutput, nextSurface) => {
    loadState(outputs ? { project: { outputs } } : {});
    expect(peekIds()).toMatchObject({ output: nextOutput, surface: nextSurface });
  });
});

describe('deriveSurfaceCard', () => {
  it('takes size from the surface and timing from the project, sharing overlays and layout', () => {
    const card = { ...defaultCard(), width: 1, height: 2, fps: 24, duration: 3, countDown: false };
    const s = { ...surface(1, { w: 640, h: 360 }), card };
    const derived = deriveSurfaceCard({ fps: 50, duration: 20, countDown: true, timecodeStart: '01:00:00:00' }, s);
    expect(derived).toMatchObject({ width: 640, height: 360, fps: 50, duration: 20, countDown: true, timecodeStart: '01:00:00:00' });
    expect(derived.overlays).toBe(card.overlays);
    expect(derived.layout).toBe(card.layout);
    expect(card).toMatchObject({ width: 1, fps: 24 });
  });
});

describe('stripTransient', () => {
  it('drops _bbox and img at every depth and nothing else', () => {
    const deep = {
      img: 1, _bbox: [0, 0, 1, 1], title: 'T',
      overlays: [{ id: 1, type: 'image', dataURL: 'data:', img: {}, _bbox: [1, 2, 3, 4] }],
      project: { outputs: [{ screens: [{ card: { overlays: [{ id: 2, _bbox: [], img: null, text: 'A' }] } }] }] },
    };
    const text = JSON.stringify(deep, stripTransient);
    expect(text).not.toMatch(/_bbox|"img"/);
    expect(JSON.parse(text)).toEqual({
      title: 'T',
      overlays: [{ id: 1, type: 'image', dataURL: 'data:' }],
      project: { outputs: [{ screens: [{ card: { overlays: [{ id: 2, text: 'A' }] } }] }] },
    });
    expect(cloneRecord(deep)).toEqual(JSON.parse(text));
  });
});
