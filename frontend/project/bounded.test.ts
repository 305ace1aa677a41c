// Records that state sizes far beyond any canvas draw in a bounded number of
// canvas calls: the loops run over what reaches the canvas only.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { clearLedCache, makeCard, renderCard, setTileFactory, type Card, type TileCanvas, type TileFactory } from '../render/index';
import { RecordingContext, RecordingTile } from '../render/testing/recordingContext';
import { drawOutputMap } from './outputMap';
import { drawProjectCanvas } from './projectCanvas';
import { defaultCard, makeOutput, stateDefaults, type OutputRecord, type State } from './record';

const canvas = { width: 64, height: 64 };
// Far more than any of these records draws on a 64 × 64 canvas, far fewer
// than their stated sizes would take.
const callBound = 2000;

function project(output: OutputRecord): State {
  return { ...stateDefaults(), project: { outputs: [output] } };
}

const everyElement: Partial<Card> = {
  showSafe: true, showPixelCheck: true, showLevels: true, showFocusStars: true, syncFlash: true, animation: 'perimeter',
};

let previousFactory: TileFactory;
beforeAll(() => { previousFactory = setTileFactory((w, h) => new RecordingTile(w, h) as unknown as TileCanvas); });
afterAll(() => { setTileFactory(previousFactory); });

describe('drawing bounded by the canvas', () => {
  it.each<[string, (rc: RecordingContext) => void]>([
    ['an output 2 147 483 648 px wide', (rc) => {
      const output = { ...makeOutput(1, 'WIDE'), width: 2147483648 };
      drawOutputMap(rc.asCanvas2D(), project(output), output, 0);
    }],
    ['an output 1e308 px wide', (rc) => {
      const output = { ...makeOutput(1, 'WIDE'), width: 1e308 };
      drawOutputMap(rc.asCanvas2D(), project(output), output, 0);
    }],
    ['an output 1e308 px wide with a surface, on the project canvas', (rc) => {
      const output = { ...makeOutput(1, 'WIDE'), width: 1e308, height: 1e308 };
      output.screens.push({ id: 2, label: 'S', x: 0, y: 0, w: 1e308, h: 1e308, color: '#00e08a', card: defaultCard() });
      drawProjectCanvas(rc.asCanvas2D(), project(output), 0);
    }],
    ['an LED card of 4096 × 4096 one-pixel panels', (rc) => {
      renderCard(rc.asCanvas2D(), makeCard({ pattern: 'led', panelW: 1, panelH: 1, panelsX: 4096, panelsY: 4096, width: 4096, height: 4096 }), 0);
    }],
    ['an LED card of 4096 × 4096 panels of 4096 px', (rc) => {
      renderCard(rc.asCanvas2D(), makeCard({ pattern: 'led', panelW: 4096, panelH: 4096, panelsX: 4096, panelsY: 4096, width: 16777216, height: 16777216 }), 0);
    }],
    ['a 16384 × 16384 card with every element', (rc) => {
      renderCard(rc.asCanvas2D(), makeCard({ width: 16384, height: 16384, gridSize: 8, ...everyElement }), 0);
    }],
    ['a title of 5 000 characters', (rc) => {
      renderCard(rc.asCanvas2D(), makeCard({ title: 'W'.repeat(5000), ...everyElement }), 0);
    }],
  ])('%s', (_name, draw) => {
    const rc = new RecordingContext(canvas);
    draw(rc);
    expect(rc.calls.length).toBeLessThan(callBound);
    expect(rc.depth).toBe(0);
  });

  it.each([2048, 4096])('an LED card of one-pixel panels shown whole, %i px a side: per panel only its cross and two labels', (side) => {
    // The map is drawn once into a kept layer (counted with the canvas's
    // calls), which the next frame copies.
    const tiles: RecordingTile[] = [];
    const factory = setTileFactory((w, h) => {
      const tile = new RecordingTile(w, h);
      tile.context.keepCalls = false;
      tiles.push(tile);
      return tile as unknown as TileCanvas;
    });
    clearLedCache();
    const rc = new RecordingContext({ width: side, height: side });
    rc.keepCalls = false;
    const card = makeCard({ pattern: 'led', panelW: 1, panelH: 1, panelsX: 4096, panelsY: 4096, width: side, height: side });
    try {
      renderCard(rc.asCanvas2D(), card, 0);
    } finally {
      setTileFactory(factory);
    }
    // Panels are drawn 8 px at the least: one per 64 pixels of the canvas.
    const panels = (side / 8) ** 2, lines = 2 * (side / 8);
    const count = (op: string) => [rc, ...tiles.map((t) => t.context)].reduce((n, c) => n + (c.counts.get(op) ?? 0), 0);
    // The fills, frames and corner pixels take a few path parts per panel
    // row and column, not per panel.
    expect(count('fillRect')).toBeLessThan(10);
    expect(count('fill')).toBeLessThan(20);
    expect(count('rect')).toBeLessThan(5 * lines + 10);
    // What stays per panel: its centre cross and its two labels; the card's
    // other elements add a few dozen.
    for (const [op, perPanel] of [['moveTo', 2], ['lineTo', 2], ['fillText', 2]] as const) {
      expect(count(op) - perPanel * panels, op).toBeGreaterThanOrEqual(0);
      expect(count(op) - perPanel * panels, op).toBeLessThan(100);
    }
    const all = [rc, ...tiles.map((t) => t.context)].reduce((n, c) => n + [...c.counts.values()].reduce((a, b) => a + b, 0), 0);
    expect(all).toBeLessThan(6 * panels + 5 * lines + callBound);
    expect(rc.depth).toBe(0);

    // The next frame copies the layer: no panel is drawn again.
    const next = new RecordingContext({ width: side, height: side });
    renderCard(next.asCanvas2D(), card, 1 / 25);
    expect(next.ops('drawImage').map((c) => c.args.slice(1))).toEqual([[0, 0]]);
    expect(next.calls.length).toBeLessThan(callBound);
    clearLedCache();
  });

  // Stripes give the panel-by-panel pixels only where every pixel is painted
  // whole; a clip edge across pixels (a surface or output of a fractional
  // size) keeps the map to its panels.
  it.each([
    { name: 'a 400 × 300 surface', w: 400, h: 300, outputWidth: 1920, striped: true },
    { name: 'a 400.5 × 300 surface', w: 400.5, h: 300, outputWidth: 1920, striped: false },
    { name: 'a 400 × 300 surface in a 1920.25 px wide output', w: 400, h: 300, outputWidth: 1920.25, striped: false },
  ])('an LED card of 8 px panels on $name: in stripes, $striped', ({ w, h, outputWidth, striped }) => {
    const output = { ...makeOutput(1, 'LED'), width: outputWidth };
    output.screens.push({ id: 2, label: 'S', x: 16, y: 8, w, h, color: '#00e08a',
      card: { ...defaultCard(), pattern: 'led', panelW: 8, panelH: 8, panelsX: 100, panelsY: 100 } });
    const rc = new RecordingContext({ width: 1920, height: 1080 });
    drawProjectCanvas(rc.asCanvas2D(), project(output), 0);
    const evenOdd = rc.paths.filter((p) => p.op === 'fill' && p.rule === 'evenodd').length;
    expect(evenOdd).toBe(striped ? 2 : 0);
  });

  it('draws the LED panels that reach the canvas, and only those', () => {
    const rc = new RecordingContext(canvas);
    rc.translate(-1000, -500);
    renderCard(rc.asCanvas2D(), makeCard({ pattern: 'led', panelW: 128, panelH: 128, panelsX: 15, panelsY: 8, width: 1920, height: 1024, showCounter: false, showMotion: false, showInfo: false }), 0);
    const panels = rc.ops('fillRect').filter((c) => c.args[2] === 128 && c.args[3] === 128).map((c) => [c.args[0], c.args[1]]);
    // The canvas shows 1000…1064 × 500…564: columns 7 and 8, rows 3 and 4.
    expect(panels.sort()).toEqual([[1024, 384], [1024, 512], [896, 384], [896, 512]]);
    const labels = rc.ops('fillText').map((c) => c.args[0]).filter((t) => /^\d+(-\d+)?$/.test(String(t)));
    expect(labels.sort()).toEqual(['53', '54', '68', '69', '8-4', '8-5', '9-4', '9-5']);
  });

  it('draws the hatch lines that cross the canvas, and only those', () => {
    const rc = new RecordingContext(canvas);
    const output = makeOutput(1, 'O');
    drawOutputMap(rc.asCanvas2D(), project(output), output, 0);
    const hatch = rc.paths.find((p) => p.state.strokeStyle === 'rgba(255,255,255,0.07)')!;
    const starts = hatch.segments.filter((seg) => seg.op === 'moveTo').map((seg) => seg.args[0]);
    // Lines every 43.2 px from x = −1080; those crossing 0…68 × 0…68 start at −43.2, 0 and 43.2.
    expect(starts).toEqual([24, 25, 26].map((i) => expect.closeTo(-1080 + i * 43.2, 6)));
  });
});
