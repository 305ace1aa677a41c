import { beforeEach, describe, expect, it, vi } from 'vitest';
import { frameCodeSenderId, monoStack, sansStack, type Card, type RenderOptions } from '../render/index';
import { RecordingContext, type DrawState } from '../render/testing/recordingContext';
import { drawOutputMap, type MapHitbox } from './outputMap';
import { drawProjectCanvas, projectCanvasSize } from './projectCanvas';
import { defaultCard, makeOutput, stateDefaults, type OutputRecord, type SurfaceRecord, type State } from './record';

// The card's own contents are the renderer's business: here only where and
// how each card is placed is recorded.
const cardCalls: Array<{ card: Card; t: number; options: RenderOptions | undefined; at: DrawState; clip: unknown }> = [];
vi.mock('../render/renderCard', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  renderCard: vi.fn((s: RecordingContext, card: Card, t: number, options?: RenderOptions) => {
    cardCalls.push({ card, t, options, at: s.snapshot(), clip: s.paths.filter((p) => p.op === 'clip').at(-1)?.segments });
  }),
}));
const animationCalls: unknown[][] = [];
vi.mock('../render/timed/animation', () => ({
  drawAnimation: vi.fn((...args: unknown[]) => { animationCalls.push(args.slice(1)); }),
}));

beforeEach(() => {
  cardCalls.length = 0;
  animationCalls.length = 0;
});

function surface(id: number, x: number, y: number, w: number, h: number, extra: Partial<SurfaceRecord> = {}): SurfaceRecord {
  return { id, label: 'S/L', x, y, w, h, color: '#00e08a', include: true, card: defaultCard(), ...extra };
}

function outputWith(W: number, H: number, surfaces: SurfaceRecord[], extra: Partial<OutputRecord> = {}): OutputRecord {
  return { ...makeOutput(1, 'OUTPUT 1'), width: W, height: H, screens: surfaces, ...extra };
}

function project(outputs: OutputRecord[], extra: Partial<State> = {}): State {
  return { ...stateDefaults(), ...extra, project: { outputs } };
}

function drawMap(output: OutputRecord, options = {}, state = project([output]), t = 1.5) {
  const rc = new RecordingContext();
  drawOutputMap(rc.asCanvas2D(), state, output, t, options);
  return rc;
}

const near = (box: number[]) => box.map((v) => expect.closeTo(v, 9));

describe('drawOutputMap', () => {
  it('grounds the output black and hatches it with one faint 45° path', () => {
    const rc = drawMap(outputWith(1920, 1080, []));
    expect(rc.calls.find((c) => c.op === 'fillRect')).toMatchObject({ args: [0, 0, 1920, 1080], state: { fillStyle: '#000000' } });
    const hatch = rc.paths.find((p) => p.op === 'stroke')!;
    expect(hatch.state).toMatchObject({ strokeStyle: 'rgba(255,255,255,0.07)', lineWidth: 1 });
    // Step max(24, 1080 × 0.04) = 43.2, from x0 = −1080 while x0 < 1920.
    const starts = hatch.segments.filter((g) => g.op === 'moveTo').map((g) => g.args[0]!);
    expect(starts).toHaveLength(70);
    expect(starts[1]).toBeCloseTo(-1036.8, 9);
    expect(starts.at(-1)).toBeCloseTo(1900.8, 9);
    expect(hatch.segments.slice(0, 2)).toEqual([{ op: 'moveTo', args: [-1080, 0] }, { op: 'lineTo', args: [0, 1080] }]);
    expect(rc.depth).toBe(0);
  });

  it('leaves out ground and hatch only where the cards hide them completely', () => {
    const halves = [surface(2, 0, 0, 960, 1080), surface(3, 960, 0, 960, 1080)];
    const covered = drawMap(outputWith(1920, 1080, halves));
    expect(covered.paths.filter((p) => p.op === 'stroke')).toEqual([]);
    expect(covered.ops('fillRect').filter((c) => c.state.clipCount === 0 && c.args[2] === 1920)).toEqual([]);
    const gap = drawMap(outputWith(1920, 1080, [halves[0]!, surface(3, 961, 0, 959, 1080)]));
    expect(gap.paths.filter((p) => p.op === 'stroke')[0]!.state.strokeStyle).toBe('rgba(255,255,255,0.07)');
  });

  it('uses a 24 px hatch step on small outputs', () => {
    const hatch = drawMap(outputWith(320, 240, [])).paths.find((p) => p.op === 'stroke')!;
    expect(hatch.segments[2]).toEqual({ op: 'moveTo', args: [-216, 0] });
  });

  it.each([
    ['no surfaces', [], true],
    ['only a 7 px wide surface', [surface(2, 0, 0, 7, 500)], true],
    ['only a 7 px high surface', [surface(2, 0, 0, 500, 7)], true],
    ['an 8 × 8 surface', [surface(2, 0, 0, 8, 8)], false],
  ])('decides the empty-output message with %s', (_name, surfaces, shown) => {
    const rc = drawMap(outputWith(1920, 1080, surfaces, { name: '' }));
    const texts = rc.ops('fillText');
    if (!shown) {
      expect(texts.map((c) => c.args[0])).not.toContain('OUTPUT');
      return;
    }
    expect(rc.ops('strokeRect')[0]).toMatchObject({ args: [1, 1, 1918, 1078], state: { strokeStyle: 'rgba(255,255,255,0.6)', lineWidth: 2 } });
    expect(texts[0]).toMatchObject({
      args: ['OUTPUT', 960, 486],
      state: { fillStyle: '#ffffff', font: `700 97.2px ${sansStack}`, textAlign: 'center', textBaseline: 'middle' },
    });
    expect(texts[1]).toMatchObject({
      args: ['1920 × 1080 — no surfaces mapped', 960, 594],
      state: { fillStyle: 'rgba(255,255,255,0.75)', font: `500 43.2px ${monoStack}` },
    });
  });

  it('skips a surface under 8 px: no card, no hit box', () => {
    const hitboxes: MapHitbox[] = [{ key: 'stale', bbox: [0, 0, 1, 1] }];
    drawMap(outputWith(1920, 1080, [surface(2, 0, 0, 7, 300), surface(3, 10, 10, 300, 200)]), { hitboxes });
    expect(cardCalls).toHaveLength(1);
    expect(hitboxes.map((b) => b.key)).toEqual(['screen-move-3', 'screen-resize-3']);
  });

  it.each([
    [0, [200, 100, 100, 50], [280.56, 130.56, 19.44, 19.44]],
    [90, [225, 75, 50, 100], undefined],
    [-90, [225, 75, 50, 100], undefined],
    [180, [200, 100, 100, 50], undefined],
  ])('gives a 100 × 50 surface rotated %i° its move box and resize box', (rot, move, resize) => {
    const hitboxes: MapHitbox[] = [];
    drawMap(outputWith(1920, 1080, [surface(5, 200, 100, 100, 50, { rot })]), { hitboxes });
    expect(hitboxes[0]).toEqual({ key: 'screen-move-5', bbox: near(move) });
    expect(hitboxes[1]).toEqual(resize && { key: 'screen-resize-5', bbox: near(resize) });
    expect(hitboxes).toHaveLength(resize ? 2 : 1);
  });

  it('appends hit boxes in drawing order, move before resize', () => {
    const hitboxes: MapHitbox[] = [];
    drawMap(outputWith(1920, 1080, [surface(2, 0, 0, 960, 1080), surface(3, 960, 0, 960, 1080, { rot: 30 }), surface(4, 64, 64, 960, 540)]), { hitboxes });
    expect(hitboxes.map((b) => b.key)).toEqual(['screen-move-2', 'screen-resize-2', 'screen-move-3', 'screen-move-4', 'screen-resize-4']);
  });

  it('draws each card clipped to its rectangle, rotated about its centre, with the effective card, told of the clip and of the output\'s sender', () => {
    const s = surface(5, 200, 100, 100, 50, { rot: 90, card: { ...defaultCard(), title: 'T' } });
    const state = project([outputWith(1920, 1080, [s])], { fps: 50, duration: 20 });
    drawMap(state.project.outputs[0]!, {}, state, 7.25);
    const [call] = cardCalls;
    expect(call!.card).toMatchObject({ width: 100, height: 50, fps: 50, duration: 20, title: 'T' });
    expect(call!.card.overlays).toBe(s.card.overlays);
    expect(call!.t).toBe(7.25);
    expect(call!.options).toEqual({ clippedToCard: true, frameCodeSender: frameCodeSenderId('out-1') });
    expect(call!.clip).toEqual([{ op: 'rect', args: [0, 0, 100, 50] }]);
    expect(call!.at.clipCount).toBe(1);
    // Rotated 90° clockwise about (250, 125): the card's top-left lands at (275, 75).
    expect(call!.at.transform).toEqual(near([0, 1, -1, 0, 275, 75]));
  });

  it.each([
    ['a small surface', 100, 100, 2, 14],
    ['a middling one', 400, 300, 2.4, 27],
    ['a huge one', 4000, 2000, 16, 72],
  ])('frames %s and caps its name tab', (_name, w, h, f, T) => {
    const rc = drawMap(outputWith(7680, 4320, [surface(2, 0, 0, w, h, { color: '#ff5a5a', label: 'DS' })]));
    const frame = rc.ops('strokeRect').at(-1)!;
    expect(frame.args).toEqual(near([f / 2, f / 2, w - f, h - f]));
    expect(frame.state).toMatchObject({ strokeStyle: '#ff5a5a', lineWidth: expect.closeTo(f, 9) });
    const labelWidth = 2 * 0.6 * T * 0.6;
    const tab = rc.ops('fillRect').at(-1)!;
    expect(tab.args).toEqual(near([0, 0, labelWidth + T * 0.8, T]));
    expect(tab.state.fillStyle).toBe('#ff5a5a');
    const text = rc.ops('fillText').at(-1)!;
    expect(text.args).toEqual(['DS', expect.closeTo(T * 0.4, 9), expect.closeTo(T * 0.54, 9)]);
    expect(text.state).toMatchObject({ fillStyle: '#000000', font: `700 ${T * 0.6}px ${sansStack}`, textAlign: 'left', textBaseline: 'middle' });
  });

  it.each([
    [1920, 1080, 19.44],
    [640, 360, 14],
  ])('draws the resize handle of size k on %i × %i with selection on', (W, H, k) => {
    const hitboxes: MapHitbox[] = [];
    const rc = drawMap(outputWith(W, H, [surface(2, 10, 20, 300, 200)]), { showSelection: true, hitboxes });
    const handle = rc.ops('fillRect').find((c) => c.args[0] === +(300 - k).toFixed(6))!;
    expect(handle).toMatchObject({ args: near([300 - k, 200 - k, k, k]), state: { fillStyle: '#00e08a' } });
    const triangle = rc.paths.find((p) => p.op === 'fill')!;
    expect(triangle.state.fillStyle).toBe('#000000');
    expect(triangle.segments.filter((g) => g.op !== 'closePath').map((g) => g.args)).toEqual([
      near([300 - k + 3, 197]), [297, 197], near([297, 200 - k + 3]),
    ]);
    expect(hitboxes[1]!.bbox).toEqual(near([310 - k, 220 - k, k, k]));
  });

  it('outlines only the selected surface, dashed, and clears the dash', () => {
    const rc = drawMap(outputWith(1920, 1080, [surface(2, 0, 0, 960, 1080), surface(3, 960, 0, 960, 1080, { rot: 15 })]),
      { showSelection: true, selectedSurfaceId: 3 });
    const dashed = rc.ops('strokeRect').filter((c) => c.state.lineDash.length > 0);
    expect(dashed).toHaveLength(1);
    expect(dashed[0]).toMatchObject({ args: [-2, -2, 964, 1084], state: { strokeStyle: '#ffffff', lineWidth: 1.5, lineDash: [8, 6] } });
    expect(rc.ops('setLineDash').map((c) => c.args[0])).toEqual([[8, 6], []]);
    // A rotated surface has no resize handle: only the first surface's triangle.
    expect(rc.paths.filter((p) => p.op === 'fill')).toHaveLength(1);
  });

  it.each([
    [2, [[-2, -2, 404, 304]]],
    [3, [[-2, -2, 204, 104]]],
    [9, []],
    [null, []],
  ])('with surface %j selected, outlines exactly that one', (selectedSurfaceId, outlines) => {
    const rc = drawMap(outputWith(1920, 1080, [surface(2, 0, 0, 400, 300), surface(3, 500, 0, 200, 100)]), { showSelection: true, selectedSurfaceId });
    expect(rc.ops('strokeRect').filter((c) => c.state.lineDash.length > 0).map((c) => c.args)).toEqual(outlines);
  });

  it('draws frames and tabs but no handles or dashes without options', () => {
    const output = outputWith(1920, 1080, [surface(2, 0, 0, 960, 1080), surface(3, 960, 0, 960, 1080)]);
    const rc = drawMap(output, { selectedSurfaceId: 2 });
    expect(rc.ops('setLineDash')).toEqual([]);
    expect(rc.paths.filter((p) => p.op === 'fill')).toEqual([]);
    expect(rc.ops('fillText').map((c) => c.args[0])).toEqual(['S/L', 'S/L']);
    expect(rc.ops('strokeRect')).toHaveLength(2);
  });

  it.each<[OutputRecord['animation'], string, string]>([
    ['swipe', '#ff0000', '#ff0000'],
    ['bounce', '', '#ffffff'],
    // A hand-edited colour the accent's alpha variants cannot be made from.
    ['vsweep', 'not a colour', '#ffffff'],
  ])('draws the output animation %s once over every surface', (animation, animColor, accent) => {
    const output = outputWith(3840, 1080, [surface(2, 0, 0, 1920, 1080), surface(3, 1920, 0, 1920, 1080)], { animation, animAngle: '30', animColor });
    const rc = drawMap(output, {}, project([output], { duration: 4 }), 3);
    expect(animationCalls).toEqual([[{ animation, animAngle: '30', duration: 4 }, 3840, 1080, 1080, 3, '#ffffff', accent]]);
    expect(rc.depth).toBe(0);
  });

  it.each([
    // Within the loop the time is passed exactly as given (no floating-point wrap).
    [0.1, 0.1],
    [9.9, 9.9],
    [0, 0],
    [12.5, 2.5],
    [-1, 9],
  ])('runs the output animation at time %f as %f of a 10 s loop', (t, expected) => {
    const output = outputWith(1920, 1080, [], { animation: 'swipe' });
    drawMap(output, {}, project([output]), t);
    expect(animationCalls[0]![4]).toBe(expected);
  });

  it('takes null options as none', () => {
    const output = outputWith(1920, 1080, [surface(2, 0, 0, 960, 1080)]);
    expect(drawMap(output, null as never).ops('setLineDash')).toEqual([]);
    const rc = new RecordingContext();
    drawProjectCanvas(rc.asCanvas2D(), project([output]), 0, null);
    expect(rc.depth).toBe(0);
  });

  it('draws no output animation with "none"', () => {
    drawMap(outputWith(1920, 1080, [surface(2, 0, 0, 100, 100)]));
    expect(animationCalls).toEqual([]);
  });
});

describe('projectCanvasSize', () => {
  const at = (px: number | undefined, py: number | undefined, width: number, height: number) =>
    ({ ...makeOutput(1, 'O'), px: px as number, py: py as number, width, height });
  it.each([
    ['two side-by-side 1920 × 1080 outputs', [at(0, 0, 1920, 1080), at(1920, 0, 1920, 1080)], [3840, 1080]],
    ['one 320 × 240 output', [at(0, 0, 320, 240)], [640, 360]],
    ['an output partly off the canvas', [at(-1000, -50, 1920, 1080)], [920, 1030]],
    ['absent positions', [at(undefined, undefined, 800, 600)], [800, 600]],
    ['an output lower down', [at(0, 0, 1920, 1080), at(200, 1200, 1280, 720)], [1920, 1920]],
  ])('covers %s', (_name, outputs, size) => {
    expect(projectCanvasSize({ project: { outputs } })).toEqual(size);
  });
});

describe('drawProjectCanvas', () => {
  const twoOutputs = () => project([
    outputWith(1920, 1080, [surface(2, 0, 0, 960, 1080)], { id: 1, name: 'OUTPUT 1' }),
    outputWith(320, 240, [], { id: 7, name: 'SIDE', px: 1920, py: 100 }),
  ]);

  it('lays each output map at its position, clipped, without options', () => {
    const rc = new RecordingContext();
    drawProjectCanvas(rc.asCanvas2D(), twoOutputs(), 2);
    expect(rc.calls.find((c) => c.op === 'fillRect')).toMatchObject({ args: [0, 0, 2240, 1080], state: { fillStyle: '#131313' } });
    const clips = rc.paths.filter((p) => p.op === 'clip');
    expect(clips[0]!.segments).toEqual([{ op: 'rect', args: [0, 0, 1920, 1080] }]);
    const sideGround = rc.ops('fillRect').find((c) => c.args[2] === 320 && c.args[3] === 240)!;
    expect(sideGround.state.transform).toEqual([1, 0, 0, 1, 1920, 100]);
    expect(sideGround.state.clipCount).toBe(1);
    expect(cardCalls).toHaveLength(1);
    expect(rc.ops('setLineDash')).toEqual([]);
    expect(rc.depth).toBe(0);
  });

  it('frames outputs solid, or white and dashed when selected, and gives name tabs', () => {
    const rc = new RecordingContext();
    const hitboxes: MapHitbox[] = [{ key: 'stale', bbox: [0, 0, 0, 0] }];
    drawProjectCanvas(rc.asCanvas2D(), twoOutputs(), 0, { selectedOutputId: 7, hitboxes });
    // The canvas's own marks are the ones drawn outside every output's clip.
    const unclipped = (op: string) => rc.ops(op).filter((c) => c.state.clipCount === 0);
    const frames = unclipped('strokeRect');
    expect(frames.map((c) => [c.args, c.state.strokeStyle, c.state.lineDash])).toEqual([
      [[1, 1, 1918, 1078], 'rgba(255,255,255,0.55)', []],
      [[1921, 101, 318, 238], '#ffffff', [10, 7]],
    ]);
    const tabs = unclipped('fillText');
    expect(tabs.map((c) => c.args)).toEqual([
      ['OUTPUT 1  1920×1080', 17.6, 24.2],
      ['SIDE  320×240', 1926.4, 108.8],
    ]);
    expect(tabs.map((c) => c.state.font)).toEqual([`700 ${44 * 0.55}px ${sansStack}`, `700 ${16 * 0.55}px ${sansStack}`]);
    const tabBoxes = unclipped('fillRect').slice(1);
    expect(tabBoxes.map((c) => c.args)).toEqual([
      near([0, 0, 19 * 0.6 * 24.2 + 35.2, 44]),
      near([1920, 100, 13 * 0.6 * 8.8 + 12.8, 16]),
    ]);
    expect(hitboxes).toEqual([
      { key: 'output-move-1', bbox: [0, 0, 1920, 1080] },
      { key: 'output-move-7', bbox: [1920, 100, 320, 240] },
    ]);
    expect(rc.ops('setLineDash').map((c) => c.args[0])).toEqual([[10, 7], []]);
  });

  it.each([
    [1920, 1080, 44],
    [800, 600, 30],
    [4000, 500, 25],
    [320, 240, 16],
  ])('gives a %i × %i output a 2 px frame and a name tab %i tall', (W, H, T) => {
    const rc = new RecordingContext();
    drawProjectCanvas(rc.asCanvas2D(), project([outputWith(W, H, [], { name: 'A', px: 10, py: 20 })]), 0);
    const unclipped = (op: string) => rc.ops(op).filter((c) => c.state.clipCount === 0);
    expect(unclipped('strokeRect').map((c) => [c.args, c.state.lineWidth])).toEqual([[[11, 21, W - 2, H - 2], 2]]);
    const text = `A  ${W}×${H}`;
    const [tab] = unclipped('fillText');
    expect(tab!.args).toEqual([text, expect.closeTo(10 + T * 0.4, 9), expect.closeTo(20 + T * 0.55, 9)]);
    expect(tab!.state.font).toBe(`700 ${T * 0.55}px ${sansStack}`);
    expect(unclipped('fillRect').at(-1)!.args).toEqual(near([10, 20, text.length * 0.6 * T * 0.55 + T * 0.8, T]));
  });
});
