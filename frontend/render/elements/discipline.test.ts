// Every element sets each style it uses and never leans on what an earlier
// layer left behind; it leaves the transform, alpha, depth and dash as found.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { drawGrid } from './grid';
import { drawCircles } from './circles';
import { drawFocusStars } from './focusStars';
import { drawColorBars } from './colorBars';
import { drawRamp } from './ramp';
import { drawPixelPatch } from './pixelPatch';
import { drawLevelPatches } from './levelPatches';
import { drawBorder } from './border';
import { drawSafeAreas } from './safeAreas';
import { makeCard } from '../card';
import { setTileFactory, type TileFactory, type TileCanvas } from '../canvas';
import { RecordingContext, RecordingTile } from '../testing/recordingContext';
import type { Canvas2D } from '../canvas';
import { record } from './testUtil';

let previous: TileFactory;
beforeAll(() => { previous = setTileFactory((w, h) => new RecordingTile(w, h) as unknown as TileCanvas); });
afterAll(() => setTileFactory(previous));

const W = 1920, H = 1080, M = 1080, fg = '#ffffff';
const routines: Array<[string, (s: Canvas2D) => void]> = [
  ['grid', (s) => drawGrid(s, makeCard(), W, H, W / 2, H / 2, fg)],
  ['circles', (s) => drawCircles(s, W, H, W / 2, H / 2, M, fg, false)],
  ['focus stars', (s) => drawFocusStars(s, W, H, M, fg, '#000000')],
  ['colour bars', (s) => drawColorBars(s, W, H, fg, { x: 0.5, y: 0.18 })],
  ['ramp', (s) => drawRamp(s, W, H, fg, { x: 0.5, y: 0.7875 })],
  ['pixel patch', (s) => drawPixelPatch(s, W, H, M, fg, 'pixelL', { x: 0.0421875, y: 0.5 })],
  ['level patches', (s) => drawLevelPatches(s, W, H, M, fg, 'levelsL', ['#000000', '#050505', '#0a0a0a'], 'BLACK 0 / 2 / 4%', { x: 0.095625, y: 0.915 })],
  ['border', (s) => drawBorder(s, W, H, W / 2, H / 2, M, fg)],
  ['safe areas', (s) => drawSafeAreas(s, W, H, M, fg, '#00e08a')],
];

// A style no element uses, so any draw still carrying it relied on the previous layer.
const leftover = 'rgb(1, 2, 3)';

function hostileContext(): RecordingContext {
  const rc = new RecordingContext();
  rc.fillStyle = leftover;
  rc.strokeStyle = leftover;
  rc.lineWidth = 9;
  rc.font = '700 99px serif';
  rc.textAlign = 'right';
  rc.textBaseline = 'bottom';
  rc.calls.length = 0;
  return rc;
}

describe('element drawing-state discipline', () => {
  it.each(routines)('%s sets the styles it draws with and leaves the bracketed state as found', (_name, draw) => {
    const { rc } = record(draw, hostileContext());
    const painting = rc.calls.filter((c) => ['fill', 'fillRect', 'fillText', 'stroke', 'strokeRect'].includes(c.op));
    expect(painting.length).toBeGreaterThan(0);
    for (const call of painting) {
      const stroking = call.op.startsWith('stroke');
      expect(stroking ? call.state.strokeStyle : call.state.fillStyle).not.toBe(leftover);
      if (stroking) expect(call.state.lineWidth).not.toBe(9);
      if (call.op === 'fillText') {
        expect(call.state.textAlign).not.toBe('right');
        expect(call.state.textBaseline).not.toBe('bottom');
        expect(call.state.font).not.toBe('700 99px serif');
      }
    }
    const after = rc.snapshot();
    expect(rc.depth).toBe(0);
    expect([after.transform, after.globalAlpha, after.imageSmoothingEnabled, after.lineDash, after.clipCount]).toEqual([[1, 0, 0, 1, 0, 0], 1, true, [], 0]);
  });
});
