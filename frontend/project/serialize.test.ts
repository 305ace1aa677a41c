import { describe, expect, it } from 'vitest';
import { drawingKey } from './serialize';

describe('drawingKey', () => {
  const picture = {};
  const other = {};
  const record = (img: object | undefined, extra: Record<string, unknown> = {}) => ({
    fps: 25,
    project: { outputs: [{ id: 1, _bbox: { x: 1 }, screens: [{ id: 2, card: { overlays: [{ id: 3, dataURL: 'data:image/png;base64,AAAA', img, ...extra }] } }] }] },
  });
  const byIdentity = (img: object) => (img === picture ? 'p' : 'o');

  it('leaves out hit boxes and pictures\' data text, and names a decoded picture by its key', () => {
    const key = drawingKey(record(picture), byIdentity);
    expect(key).not.toMatch(/_bbox|dataURL|AAAA/);
    expect(key).toContain('"img":"p"');
    expect(drawingKey(record(undefined), byIdentity)).not.toContain('img');
  });

  it.each([
    ['a field changes', record(picture, { x: 0.5 }), false],
    ['another picture is decoded in its place', record(other), false],
    ['only the hit boxes change', { ...record(picture), project: { outputs: [{ ...record(picture).project.outputs[0]!, _bbox: { x: 9 } }] } }, true],
  ])('%s', (_label, changed, same) => {
    expect(drawingKey(changed, byIdentity) === drawingKey(record(picture), byIdentity)).toBe(same);
  });
});
