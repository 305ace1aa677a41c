import { describe, expect, it } from 'vitest';
import { makeOutput, readOutput, readSurface, type OutputRecord, type SurfaceRecord } from './outputSchema';

describe('readOutput', () => {
  it('reads a factory output as it is', () => {
    const output = makeOutput(3, 'WALL');
    expect(readOutput(output)).toEqual({ ...output, record: output, ndi: false });
    expect(readOutput(output).screens).toBe(output.screens);
  });

  it('reads hand-edited values as numbers, a known animation and a list', () => {
    const stored = {
      id: 4, name: null, width: '3840', height: 'tall', px: ' -64 ', py: true,
      animation: 'spin', animAngle: 'diagonal', animColor: 'red', screens: null, ndi: 'yes',
    } as unknown as OutputRecord;
    expect(readOutput(stored)).toMatchObject({
      name: '', width: 3840, height: 0, px: -64, py: 0,
      animation: 'none', animAngle: '', animColor: '#ffffff', screens: [], ndi: false,
    });
  });
});

describe('readSurface', () => {
  it.each<[string, Partial<Record<keyof SurfaceRecord, unknown>>, object]>([
    ['a stored surface', { id: 2, label: 'S/L', x: 10, y: 20, w: 100, h: 50, color: '#00e08a', rot: 30, ndi: true },
      { label: 'S/L', x: 10, y: 20, w: 100, h: 50, color: '#00e08a', rot: 30, include: true, ndi: true }],
    ['absent fields', {}, { label: '', x: 0, y: 0, w: 0, h: 0, rot: 0, color: '#ffffff', include: true, ndi: false }],
    ['numbers as text and a numeric label', { x: '5', w: '64', rot: '', label: 7 }, { x: 5, w: 64, rot: 0, label: '7' }],
    ['only false excludes', { include: false }, { include: false }],
    ['any other inclusion includes', { include: 0 }, { include: true }],
  ])('%s', (_name, stored, expected) => {
    expect(readSurface(stored as SurfaceRecord)).toMatchObject(expected);
  });
});
