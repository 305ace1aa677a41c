import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Overlay, OverlayImage } from '../render/index';
import { commit } from './changes';
import { peekIds } from './ids';
import { decodeOverlayImages, setImageDecoder, type ImageDecoder } from './images';
import { ProjectFormatError } from './normalize';
import { addOutput, deleteOutput, duplicateOutput, importOutput } from './outputs';
import { defaultCard, makeOutput, surfacePalette, type OutputRecord } from './record';
import { addSurface, deleteSurface, duplicateSurface, newSurfaceRect } from './surfaces';
import { loadState, state } from './state';

const picture = { width: 4, height: 2 } as OverlayImage;
const imageOverlay = (dataURL: string): Overlay => ({ id: 1, type: 'image', x: 0.5, y: 0.5, scale: 0.2, dataURL });

let restoreDecoder: ImageDecoder;

/** Whether the record changed since the last look (an operation that does nothing changes nothing). */
const changed = () => commit('') !== null;

beforeEach(() => {
  restoreDecoder = setImageDecoder((url) => (url === 'data:bad' ? Promise.reject(new Error('bad')) : Promise.resolve(picture)));
  loadState({});
  changed();
});

afterEach(() => {
  setImageDecoder(restoreDecoder);
});

const output = (index = 0): OutputRecord => state.project.outputs[index]!;

describe('surface placement', () => {
  it.each([
    [1920, 1080, 0, { x: 0, y: 0, w: 960, h: 1080 }],
    [1920, 1080, 1, { x: 960, y: 0, w: 960, h: 1080 }],
    [1921, 1081, 0, { x: 0, y: 0, w: 961, h: 1081 }],
    [1921, 1081, 1, { x: 961, y: 0, w: 960, h: 1081 }],
    [1920, 1080, 2, { x: 64, y: 64, w: 960, h: 540 }],
    [1920, 1080, 3, { x: 128, y: 128, w: 960, h: 540 }],
    [1920, 1080, 20, { x: 960, y: 540, w: 960, h: 540 }],
    [200, 100, 3, { x: 100, y: 50, w: 100, h: 50 }],
    [7, 5, 3, { x: 3, y: 2, w: 4, h: 3 }],
    [1, 1, 2, { x: 0, y: 0, w: 1, h: 1 }],
  ])('on %i × %i the surface after %i others is %o', (W, H, n, rect) => {
    expect(newSurfaceRect(W, H, n)).toEqual(rect);
  });

  it('gives labels and colours from the palette, then SCR n with the colours again', () => {
    const added = Array.from({ length: 10 }, () => addSurface(output())!);
    expect(added.map((s) => s.label)).toEqual(['S/L', 'S/R', 'US', 'DS', 'FLOOR', 'IMAG L', 'IMAG R', 'AUX', 'SCR 9', 'SCR 10']);
    expect(added[8]!.color).toBe(added[0]!.color);
    expect(added[9]!.color).toBe('#ff5a5a');
    expect(Object.keys(added[0]!)).toEqual(['id', 'label', 'x', 'y', 'w', 'h', 'color', 'include', 'card']);
    expect(added[0]).toMatchObject({ id: 2, include: true, card: defaultCard() });
    expect(added[1]!.id).toBe(3);
    expect(added[0]!.card.overlays).not.toBe(added[1]!.card.overlays);
  });

  it.each([
    [0, 'S/L', '#00e08a'], [1, 'S/R', '#ff5a5a'], [2, 'US', '#ffcc00'], [3, 'DS', '#4da3ff'],
    [4, 'FLOOR', '#ff7ad9'], [5, 'IMAG L', '#9dff57'], [6, 'IMAG R', '#ff9d3b'], [7, 'AUX', '#5affd8'],
    [8, 'SCR 9', '#00e08a'], [15, 'SCR 16', '#5affd8'], [19, 'SCR 20', '#4da3ff'],
  ])('the surface added after %i others is %s in %s', (n, label, color) => {
    expect(surfacePalette(n)).toEqual({ label, color });
  });

  it('does nothing without an open output', () => {
    expect(addSurface(undefined)).toBeUndefined();
    expect(changed()).toBe(false);
    expect(peekIds().surface).toBe(2);
  });
});

describe('surface operations', () => {
  it.each([
    ['near the right edge', { x: 1900, y: 0, w: 100, h: 100 }, { x: 1820, y: 48 }],
    ['in the middle', { x: 100, y: 200, w: 100, h: 100 }, { x: 148, y: 248 }],
    ['wider than the output', { x: 10, y: 10, w: 4000, h: 2000 }, { x: 0, y: 0 }],
  ])('duplicates a surface %s', (_name, rect, at) => {
    const source = addSurface(output())!;
    Object.assign(source, rect, { rot: 30, ndi: true });
    source.card.title = 'COPY ME';
    const copy = duplicateSurface(output(), source);
    expect(copy).toMatchObject({ ...at, w: rect.w, h: rect.h, label: 'S/L 2', rot: 30, ndi: true, color: source.color, id: source.id + 1 });
    expect(copy.card).toEqual(source.card);
    expect(copy.card).not.toBe(source.card);
    expect(output().screens.at(-1)).toBe(copy);
    expect(changed()).toBe(true);
  });

  it('duplicates without transient keys and decodes the copy\'s pictures again', async () => {
    const source = addSurface(output())!;
    const overlay = { ...imageOverlay('data:ok'), img: picture, _bbox: [1, 2, 3, 4] as [number, number, number, number] };
    source.card.overlays.push(overlay);
    const copy = duplicateSurface(output(), source);
    const copied = copy.card.overlays[0]!;
    expect(copied).not.toHaveProperty('_bbox');
    expect(copied.img).toBeUndefined();
    await vi.waitFor(() => expect(copied.img).toBe(picture));
  });

  it('deletes a surface and reports it; an unknown one changes nothing', () => {
    const [a, b] = [addSurface(output())!, addSurface(output())!];
    changed();
    expect(deleteSurface(output(), a)).toBe(true);
    expect(changed()).toBe(true);
    expect(output().screens).toEqual([b]);
    expect(deleteSurface(output(), a)).toBe(false);
    expect(changed()).toBe(false);
  });
});

describe('output operations', () => {
  it('adds outputs to the right of every other, named by count', () => {
    output().px = -2000;
    const second = addOutput(state);
    expect(second).toMatchObject({ id: 2, name: 'OUTPUT 2', px: 0, py: 0 });
    second.width = 3840;
    second.px = 100;
    const third = addOutput(state);
    expect(third).toMatchObject({ id: 3, name: 'OUTPUT 3', px: 3940, py: 0 });
    deleteOutput(state, second);
    expect(addOutput(state).name).toBe('OUTPUT 3');
  });

  it('duplicates an output with fresh ids, offset 64, every other field kept', async () => {
    const source = output();
    Object.assign(source, { name: 'WALL', ndi: true, animation: 'swipe' });
    delete (source as Partial<OutputRecord>).px;
    const a = addSurface(source)!;
    a.card.overlays.push({ ...imageOverlay('data:ok'), img: picture });
    addSurface(source);
    const copy = duplicateOutput(state, source);
    expect(copy).toMatchObject({ id: 2, name: 'WALL 2', px: 64, py: 64, ndi: true, animation: 'swipe' });
    expect(copy.screens.map((s) => [s.id, s.label])).toEqual([[4, 'S/L'], [5, 'S/R']]);
    expect(copy.screens[0]!.card.overlays[0]!.img).toBeUndefined();
    await vi.waitFor(() => expect(copy.screens[0]!.card.overlays[0]!.img).toBe(picture));
    expect(source.screens.map((s) => s.id)).toEqual([2, 3]);
  });

  it('deletes the first of several outputs, and nothing for an output it does not hold', () => {
    const first = output();
    const [second, third] = [addOutput(state), addOutput(state)];
    changed();
    expect(deleteOutput(state, first)).toBe(true);
    expect(changed()).toBe(true);
    expect(state.project.outputs).toEqual([second, third]);
    expect(deleteOutput(state, first)).toBe(false);
    expect(changed()).toBe(false);
    expect(deleteOutput(state, third)).toBe(true);
    expect(state.project.outputs).toEqual([second]);
  });

  it('never deletes the last output', () => {
    expect(deleteOutput(state, output())).toBe(false);
    expect(state.project.outputs).toHaveLength(1);
    expect(changed()).toBe(false);
  });

  it('imports an output with fresh ids, placed right of the others, cards completed', () => {
    addSurface(output());
    const data = JSON.parse(JSON.stringify({
      ...makeOutput(1, 'STAGE'), px: 9999, py: 50, width: 1280, ndi: true,
      screens: [{ id: 2, label: 'A', x: 0, y: 0, w: 10, h: 10, card: { pattern: 'led', overlays: [imageOverlay('data:ok')] } }, { id: 2, label: 'B' }],
    }));
    const imported = importOutput(state, data);
    expect(imported).toMatchObject({ id: 2, name: 'STAGE', px: 1920, py: 0, width: 1280, ndi: true });
    expect(imported.screens.map((s) => [s.id, s.label])).toEqual([[3, 'A'], [4, 'B']]);
    expect(imported.screens[0]!.card).toMatchObject({ ...defaultCard(), pattern: 'led', overlays: [expect.objectContaining({ type: 'image' })] });
    expect(imported.screens[1]!.card).toEqual(defaultCard());
    expect(state.project.outputs.at(-1)).toBe(imported);
  });

  it.each([
    ['an empty record', {}, 'OUTPUT'],
    ['a record without screens', { name: 'X', screens: null }, 'X'],
  ])('imports %s as a factory output', (_name, data, name) => {
    const imported = importOutput(state, data);
    expect(imported).toEqual({ ...makeOutput(2, name), px: 1920 });
  });

  it.each([
    ['not a record', 'x'],
    ['surfaces not a list', { screens: {} }],
    ['a surface that is not a record', { screens: [null] }],
  ])('refuses to import %s without changing the project', (_name, data) => {
    expect(() => importOutput(state, data)).toThrow(ProjectFormatError);
    expect(state.project.outputs).toHaveLength(1);
    expect(peekIds().output).toBe(2);
  });
});

describe('decodeOverlayImages', () => {
  it('sets img on decodable image overlays only, and never a stale picture', async () => {
    const ok = imageOverlay('data:ok');
    const bad = imageOverlay('data:bad');
    const replaced = imageOverlay('data:old');
    const text: Overlay = { id: 4, type: 'text', x: 0, y: 0, dataURL: 'data:ok' };
    const done = decodeOverlayImages([ok, bad, replaced, text]);
    replaced.dataURL = 'data:new';
    await done;
    expect(ok.img).toBe(picture);
    expect(bad).not.toHaveProperty('img');
    expect(replaced).not.toHaveProperty('img');
    expect(text).not.toHaveProperty('img');
  });

  it('survives a decoder that throws, and an absent list', async () => {
    setImageDecoder(() => { throw new Error('no decoder'); });
    const overlay = imageOverlay('data:ok');
    await decodeOverlayImages([overlay]);
    await decodeOverlayImages(undefined);
    expect(overlay).not.toHaveProperty('img');
  });

  it('runs for every card when a state is loaded', async () => {
    const raw = JSON.parse(JSON.stringify({
      overlays: [imageOverlay('data:ok')],
      project: { outputs: [{ screens: [{ id: 2, w: 10, h: 10, card: { overlays: [imageOverlay('data:ok')] } }] }] },
    }));
    loadState(raw);
    await vi.waitFor(() => {
      expect(state.overlays[0]!.img).toBe(picture);
      expect(output().screens[0]!.card.overlays[0]!.img).toBe(picture);
    });
  });
});
