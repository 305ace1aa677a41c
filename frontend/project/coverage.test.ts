import { describe, expect, it } from 'vitest';
import type { Canvas2D } from '../render/index';
import { RecordingContext } from '../render/testing/recordingContext';
import { cardsCoverOutput, drawsWholePixels, outputsCoverCanvas } from './coverage';
import { defaultCard, makeOutput, type SurfaceRecord } from './record';

const rect = (x: number, y: number, w: number, h: number, extra: Partial<SurfaceRecord> = {}): SurfaceRecord =>
  ({ id: 2, label: 'S', x, y, w, h, color: '#ffffff', card: defaultCard(), ...extra });

describe('cardsCoverOutput', () => {
  it.each([
    ['two halves', [rect(0, 0, 960, 1080), rect(960, 0, 960, 1080)], true],
    ['one surface larger than the output', [rect(-10, -10, 2000, 1200)], true],
    ['overlapping quarters', [rect(0, 0, 1000, 600), rect(900, 0, 1020, 600), rect(0, 500, 1920, 580)], true],
    ['a 4 × 2 grid', Array.from({ length: 8 }, (_, k) => rect((k % 4) * 480, Math.floor(k / 4) * 540, 480, 540)), true],
    ['no surfaces', [], false],
    ['a one-pixel gap', [rect(0, 0, 960, 1080), rect(961, 0, 959, 1080)], false],
    ['a missing corner', [rect(0, 0, 1920, 540), rect(0, 540, 960, 540)], false],
    ['a rotated half', [rect(0, 0, 960, 1080), rect(960, 0, 960, 1080, { rot: 180 })], false],
    ['a half at a fractional position', [rect(0, 0, 960.5, 1080), rect(960.5, 0, 959.5, 1080)], false],
    ['a surface under 8 px in the tiling', [rect(0, 0, 1913, 1080), rect(1913, 0, 7, 1080)], false],
  ])('%s → %s', (_name, surfaces, covered) => {
    expect(cardsCoverOutput({ ...makeOutput(1, 'O'), screens: surfaces }, 1920, 1080)).toBe(covered);
  });
});

describe('outputsCoverCanvas', () => {
  const at = (px: number, py: number, width: number, height: number) => ({ ...makeOutput(1, 'O'), px, py, width, height });
  it.each([
    ['three side by side', [at(0, 0, 3840, 2160), at(3840, 0, 3840, 2160), at(7680, 0, 3840, 2160)], [11520, 2160], true],
    ['one small output on the minimum canvas', [at(0, 0, 320, 240)], [640, 360], false],
    ['outputs of different heights', [at(0, 0, 1920, 1080), at(1920, 0, 1280, 720)], [3200, 1080], false],
  ])('%s → %s', (_name, outputs, [CW, CH], covered) => {
    expect(outputsCoverCanvas({ project: { outputs } }, CW!, CH!)).toBe(covered);
  });
});

describe('drawsWholePixels', () => {
  it.each<[string, (rc: RecordingContext) => void, boolean]>([
    ['an untouched context', () => {}, true],
    ['a whole-pixel translation', (rc) => rc.translate(1920, -64), true],
    ['a half-pixel translation', (rc) => rc.translate(0.5, 0), false],
    ['a scale', (rc) => rc.scale(0.25, 0.25), false],
    ['a rotation', (rc) => rc.rotate(Math.PI / 2), false],
    ['half opacity', (rc) => { rc.globalAlpha = 0.5; }, false],
  ])('%s → %s', (_name, setUp, whole) => {
    const rc = new RecordingContext();
    setUp(rc);
    expect(drawsWholePixels(rc.asCanvas2D())).toBe(whole);
  });

  it('does not vouch for a surface that cannot tell its transform', () => {
    expect(drawsWholePixels({ globalAlpha: 1 } as Canvas2D)).toBe(false);
  });
});
