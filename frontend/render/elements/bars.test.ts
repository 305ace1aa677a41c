import { describe, expect, it } from 'vitest';
import { drawColorBars } from './colorBars';
import { drawRamp } from './ramp';
import { ebuColours } from '../colour';
import { RecordingGradient } from '../testing/recordingContext';
import { expectBlockRow, r6, rects, record } from './testUtil';

describe('drawColorBars', () => {
  it.each([
    { name: 'default anchor on 1920 × 1080', W: 1920, H: 1080, anchor: { x: 0.5, y: 0.18 }, box: [268.8, 145.8, 1382.4, 97.2], bar: 172.8, drawn: 173 },
    { name: 'moved anchor on 1280 × 720', W: 1280, H: 720, anchor: { x: 0.25, y: 0.9 }, box: [-140.8, 615.6, 921.6, 64.8], bar: 115.2, drawn: 116 },
  ])('$name: box, eight bars in EBU order, outline', ({ W, H, anchor, box, bar, drawn }) => {
    const { rc, hitboxes } = record((s) => drawColorBars(s, W, H, '#ffffff', anchor));
    expect(hitboxes).toEqual([{ key: 'colorBars', bbox: box }]);
    const [x0, y0, w, h] = box as [number, number, number, number];
    expectBlockRow(rects(rc, 'fillRect'), ebuColours, x0, y0, bar, drawn, h);
    expect(rects(rc, 'strokeRect').map((r) => [r.state.strokeStyle, r.state.lineWidth, ...r.box])).toEqual([
      ['rgba(255, 255, 255, 0.7)', 1, r6(x0 + 0.5), r6(y0 + 0.5), r6(w - 1), r6(h - 1)],
    ]);
  });
});

describe('drawRamp', () => {
  it.each([
    // The steps may run on two pixels down under the gradient row (to stepsBottom), never past it.
    { name: 'default anchor on 1920 × 1080', W: 1920, H: 1080, anchor: { x: 0.5, y: 0.7875 }, box: [268.8, 804.6, 1382.4, 91.8], step: 86.4, drawn: 87, hs: 54, hg: 37.8, stepsBottom: 860.6 },
    { name: 'moved anchor on 1000 × 1000', W: 1000, H: 1000, anchor: { x: 0.6, y: 0.1 }, box: [240, 57.5, 720, 85], step: 45, drawn: 45, hs: 50, hg: 35, stepsBottom: 109.5 },
    { name: 'smallest card, 16 × 16', W: 16, H: 16, anchor: { x: 0.5, y: 0.7875 }, box: [2.24, 11.92, 11.52, 1.36], step: 0.72, drawn: 1, hs: 0.8, hg: 0.56, stepsBottom: 13.28 },
  ])('$name: box, sixteen grey steps, gradient row, outline', ({ W, H, anchor, box, step, drawn, hs, hg, stepsBottom }) => {
    const { rc, hitboxes } = record((s) => drawRamp(s, W, H, '#ffffff', anchor));
    expect(hitboxes).toEqual([{ key: 'ramp', bbox: box }]);
    const [x0, y0, w] = box as [number, number, number, number];
    const fills = rects(rc, 'fillRect');
    const gradientFill = fills.pop()!;
    expectBlockRow(fills, Array.from({ length: 16 }, (_, k) => `rgb(${17 * k}, ${17 * k}, ${17 * k})`), x0, y0, step, drawn, hs, stepsBottom);
    expect(gradientFill.box.map(r6)).toEqual([x0, r6(y0 + hs), w, r6(hg)]);
    const gradient = gradientFill.state.fillStyle as RecordingGradient;
    expect(gradient).toBeInstanceOf(RecordingGradient);
    expect([gradient.coords[0], gradient.coords[2]].map(r6)).toEqual([x0, r6(x0 + w)]);
    expect(gradient.coords[1]).toBe(gradient.coords[3]);
    expect(gradient.stops).toEqual([[0, '#000000'], [1, '#ffffff']]);
    expect(rects(rc, 'strokeRect').map((r) => [r.state.strokeStyle, r.state.lineWidth, ...r.box])).toEqual([
      ['rgba(255, 255, 255, 0.7)', 1, r6(x0 + 0.5), r6(y0 + 0.5), r6(w - 1), r6(hs + hg - 1)],
    ]);
  });
});
