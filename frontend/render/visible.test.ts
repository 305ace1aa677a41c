import { describe, expect, it } from 'vitest';
import { RecordingContext } from './testing/recordingContext';
import { visibleBox } from './visible';

describe('visibleBox', () => {
  it.each<[string, (rc: RecordingContext) => void, [number, number, number, number]]>([
    ['an untransformed 64 × 64 canvas', () => {}, [0, 0, 68, 68]],
    ['drawn 1000 px left and 500 px up', (rc) => rc.translate(-1000, -500), [996, 496, 1068, 568]],
    ['scaled to a quarter', (rc) => rc.scale(0.25, 0.25), [0, 0, 266, 266]],
    ['rotated a quarter turn about the canvas centre', (rc) => { rc.translate(32, 32); rc.rotate(Math.PI / 2); rc.translate(-32, -32); }, [0, 0, 68, 68]],
  ])('%s', (_name, setUp, [x0, y0, x1, y1]) => {
    const rc = new RecordingContext({ width: 64, height: 64 });
    setUp(rc);
    const box = visibleBox(rc.asCanvas2D(), 1e9, 1e9, 2);
    expect([box.x0, box.y0, box.x1, box.y1].map((v) => Math.round(v))).toEqual([x0, y0, x1, y1]);
  });

  it('never reaches past the drawing, and is the whole drawing when the canvas is unknown', () => {
    expect(visibleBox(new RecordingContext({ width: 64, height: 64 }).asCanvas2D(), 10, 20, 2)).toEqual({ x0: 0, y0: 0, x1: 10, y1: 20 });
    expect(visibleBox(new RecordingContext().asCanvas2D(), 1e308, 5, 2)).toEqual({ x0: 0, y0: 0, x1: 1e308, y1: 5 });
  });
});
