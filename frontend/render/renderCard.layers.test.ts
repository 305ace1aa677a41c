// The pipeline alone: every layer routine is replaced by a recorder, so these
// tests see which layers run, in which order, with which arguments.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordingContext } from './testing/recordingContext';
import { makeCard, type Card } from './card';
import { pushHitbox } from './hitboxes';

const log = vi.hoisted(() => [] as Array<{ name: string; args: unknown[] }>);
const recorder = vi.hoisted(() => (name: string) => vi.fn((...args: unknown[]) => { log.push({ name, args }); }));

vi.mock('./patterns/smpteBars', () => ({ drawSmpteBars: recorder('smpte') }));
vi.mock('./patterns/ebuBars', () => ({ drawEbuBars: recorder('ebu') }));
vi.mock('./patterns/ledMap', () => ({ drawLedMap: recorder('led') }));
vi.mock('./elements/grid', () => ({ drawGrid: recorder('grid') }));
vi.mock('./elements/circles', () => ({ drawCircles: recorder('circles') }));
vi.mock('./elements/colorBars', () => ({ drawColorBars: recorder('colorBars') }));
vi.mock('./elements/ramp', () => ({ drawRamp: recorder('ramp') }));
vi.mock('./elements/focusStars', () => ({ drawFocusStars: recorder('focusStars') }));
vi.mock('./elements/pixelPatch', () => ({ drawPixelPatch: recorder('pixelPatch') }));
vi.mock('./elements/levelPatches', () => ({ drawLevelPatches: recorder('levelPatches') }));
vi.mock('./elements/border', () => ({ drawBorder: recorder('border') }));
vi.mock('./elements/safeAreas', () => ({ drawSafeAreas: recorder('safeAreas') }));
vi.mock('./timed/motionBar', () => ({ drawMotionBar: recorder('motion') }));
vi.mock('./timed/counter', () => ({ drawCounter: recorder('counter') }));
vi.mock('./timed/animation', () => ({ drawAnimation: recorder('animation') }));
vi.mock('./timed/syncFlash', () => ({ drawSyncFlash: recorder('syncFlash') }));
vi.mock('./text/info', () => ({ drawInfo: recorder('info') }));
vi.mock('./text/title', () => ({ drawTitle: recorder('title') }));
vi.mock('./text/timecode', () => ({ drawTimecode: recorder('timecode') }));
vi.mock('./text/overlays', () => ({ drawOverlays: recorder('overlays') }));
vi.mock('./frameCode/draw', () => ({ drawFrameCode: recorder('frameCode') }));

const { renderCard } = await import('./renderCard');

beforeEach(() => { log.length = 0; });

/** A card as a hand-edited file may hold it: any field, any value. */
type StoredCard = { [K in keyof Card]?: unknown };

function render(overrides: StoredCard = {}, time = 0) {
  const ctx = new RecordingContext();
  renderCard(ctx.asCanvas2D(), makeCard(overrides as Partial<Card>), time);
  return { ctx, layers: log.map((l) => l.name), args: (name: string) => log.find((l) => l.name === name)!.args };
}

const everything: Partial<Card> = {
  showSafe: true, showPixelCheck: true, showLevels: true, showFocusStars: true, syncFlash: true,
  title: 'T', animation: 'bounce',
};

describe('layer order and gates', () => {
  it.each<[string, StoredCard, string[]]>([
    ['default card', {}, ['grid', 'circles', 'colorBars', 'ramp', 'border', 'motion', 'counter', 'info', 'overlays']],
    ['every element on', everything, [
      'grid', 'circles', 'colorBars', 'ramp', 'focusStars', 'pixelPatch', 'pixelPatch', 'levelPatches', 'levelPatches',
      'border', 'motion', 'counter', 'safeAreas', 'info', 'title', 'overlays', 'animation', 'syncFlash']],
    ['every element off', {
      showGrid: false, showCircles: false, showColorBars: false, showRamp: false, showCounter: false,
      showMotion: false, showBorder: false, showInfo: false }, ['overlays']],
    ['timecode over the info text, under the title', { showTimecode: true, title: 'T' },
      ['grid', 'circles', 'colorBars', 'ramp', 'border', 'motion', 'counter', 'info', 'timecode', 'title', 'overlays']],
    ['frame code last, over the animation and the flash', { ...everything, showFrameCode: true }, [
      'grid', 'circles', 'colorBars', 'ramp', 'focusStars', 'pixelPatch', 'pixelPatch', 'levelPatches', 'levelPatches',
      'border', 'motion', 'counter', 'safeAreas', 'info', 'title', 'overlays', 'animation', 'syncFlash', 'frameCode']],
    ['smpte replaces the four standard elements', { pattern: 'smpte' }, ['smpte', 'border', 'motion', 'counter', 'info', 'overlays']],
    ['ebu with grid and counter on', { pattern: 'ebu', showGrid: true, showCounter: true }, ['ebu', 'border', 'motion', 'counter', 'info', 'overlays']],
    ['led with stars, border and safe areas', { pattern: 'led', showFocusStars: true, showSafe: true, showMotion: false, showCounter: false, showInfo: false },
      ['led', 'focusStars', 'border', 'safeAreas', 'overlays']],
    ['unknown pattern is standard', { pattern: 'plaid' }, ['grid', 'circles', 'colorBars', 'ramp', 'border', 'motion', 'counter', 'info', 'overlays']],
    ['unknown animation draws none', { animation: 'spin', showBorder: false, showMotion: false, showCounter: false, showInfo: false,
      showGrid: false, showCircles: false, showColorBars: false, showRamp: false }, ['overlays']],
  ])('%s', (_name, overrides, expected) => {
    expect(render(overrides).layers).toEqual(expected);
  });

  it('fills the card with the background first, inside one save/restore bracket', () => {
    const { ctx } = render({ width: 640, height: 360 });
    const fill = ctx.calls.findIndex((c) => c.op === 'fillRect');
    expect(ctx.calls[0]!.op).toBe('save');
    expect(ctx.calls.slice(1, fill).every((c) => c.op.startsWith('set'))).toBe(true);
    expect(ctx.calls[fill]!.args).toEqual([0, 0, 640, 360]);
    expect(ctx.calls.at(-1)!.op).toBe('restore');
  });

  it.each([
    ['black', '#101010', '#000000'],
    ['grey', '#101010', '#7f7f7f'],
    ['custom', '#123456', '#123456'],
    ['sepia', '#123456', '#000000'],
    ['custom', 'nonsense', '#101010'],
  ])('bg %s with bgColor %s fills %s', (bg, bgColor, expected) => {
    const { ctx, args } = render({ bg, bgColor, showFocusStars: true });
    expect(ctx.ops('fillRect')[0]!.state.fillStyle).toBe(expected);
    expect(args('focusStars')[5]).toBe(expected);
    expect(args('counter')[8]).toBe(expected);
  });
});

describe('time', () => {
  it.each([
    [-0.5, 10, 9.5],
    [10, 10, 0],
    [23.2, 10, 3.2],
    [0, 10, 0],
    [-10, 10, 0],
    [-1e-17, 10, 0],
    [599.999, 600, 599.999],
    [Number.NaN, 10, 0],
    [2.5, 0, 0.5], // a duration below 1 is read as 1
  ])('time %f with a %i s loop draws t = %f', (time, duration, t) => {
    const { args } = render({ duration, animation: 'swipe', syncFlash: true }, time);
    for (const [layer, index] of [['motion', 5], ['counter', 5], ['animation', 5], ['syncFlash', 4]] as const) {
      const value = args(layer)[index] as number;
      expect(value).toBeCloseTo(t, 9);
      expect(value).toBeGreaterThanOrEqual(0);
      expect(value).toBeLessThan(Math.max(1, duration));
    }
  });
});

describe('anchors', () => {
  it.each([
    [1920, 1080, 0.0421875, 0.095625],
    [1080, 1920, 0.075, 0.135],
  ])('default side anchors on %i × %i', (width, height, pixelX, levelsX) => {
    const { args } = render({ width, height, showPixelCheck: true, showLevels: true });
    const patches = log.filter((l) => l.name === 'pixelPatch').map((l) => [l.args[5], l.args[6]]);
    const levels = log.filter((l) => l.name === 'levelPatches').map((l) => [l.args[5], l.args[6], l.args[7], l.args[8]]);
    const close = (a: unknown) => ({ x: expect.closeTo((a as { x: number }).x, 12), y: (a as { y: number }).y });
    expect(patches.map(([key, a]) => [key, close(a)])).toEqual([
      ['pixelL', { x: expect.closeTo(pixelX, 12), y: 0.5 }],
      ['pixelR', { x: expect.closeTo(1 - pixelX, 12), y: 0.5 }],
    ]);
    expect(levels.map(([key, colours, label, a]) => [key, colours, label, close(a)])).toEqual([
      ['levelsL', ['#000000', '#050505', '#0a0a0a'], 'BLACK 0 / 2 / 4%', { x: expect.closeTo(levelsX, 12), y: 0.915 }],
      ['levelsR', ['#ffffff', '#fafafa', '#f2f2f2'], 'WHITE 100 / 98 / 95%', { x: expect.closeTo(1 - levelsX, 12), y: 0.915 }],
    ]);
    expect(args('colorBars')[4]).toEqual({ x: 0.5, y: 0.18 });
  });

  it('takes a stored anchor for its element only', () => {
    const { args } = render({ layout: { counter: { x: 0.25, y: 0.75 } }, title: 'T' });
    expect(args('counter')[9]).toEqual({ x: 0.25, y: 0.75 });
    expect(args('colorBars')[4]).toEqual({ x: 0.5, y: 0.18 });
    expect(args('ramp')[4]).toEqual({ x: 0.5, y: 0.7875 });
    expect(args('motion')[8]).toEqual({ x: 0.5, y: 0.673 });
    expect(args('info')[7]).toEqual({ x: 0.5, y: 0.915 });
    expect(args('title')[7]).toEqual({ x: 0.5, y: 0.078 });
  });

  it('puts the counter at the centre by default', () => {
    expect(render({ layout: { title: { x: 0.1, y: 0.1 } } }).args('counter')[9]).toEqual({ x: 0.5, y: 0.5 });
  });

  it('passes the card geometry and colours to the layers', () => {
    const { args } = render({ width: 1000, height: 400, fgColor: '#ff0000', accentColor: '#00ff00', showFocusStars: true });
    expect(args('grid').slice(2)).toEqual([1000, 400, 500, 200, '#ff0000']);
    expect(args('circles').slice(1)).toEqual([1000, 400, 500, 200, 400, '#ff0000', true]);
    expect(args('border').slice(1)).toEqual([1000, 400, 500, 200, 400, '#ff0000']);
    expect(args('motion').slice(2, 8)).toEqual([1000, 400, 400, 0, '#ff0000', '#00ff00']);
  });
});

describe('hitbox list and state', () => {
  it('empties the list at the start and no longer feeds it after the call', () => {
    const hitboxes = [{ key: 'title' as const, bbox: [1, 2, 3, 4] as [number, number, number, number] }];
    const ctx = new RecordingContext();
    renderCard(ctx.asCanvas2D(), makeCard(), 0, { hitboxes });
    expect(hitboxes).toEqual([]);
    pushHitbox('info', [0, 0, 1, 1]);
    expect(hitboxes).toEqual([]);
  });

  it('restores the surface and releases the list even when a layer throws', async () => {
    const counter = await import('./timed/counter');
    vi.mocked(counter.drawCounter).mockImplementationOnce(() => {
      pushHitbox('counter', [0, 0, 1, 1]);
      throw new Error('broken layer');
    });
    const ctx = new RecordingContext();
    const hitboxes: Array<{ key: string; bbox: number[] }> = [];
    expect(() => renderCard(ctx.asCanvas2D(), makeCard(), 0, { hitboxes } as never)).toThrow('broken layer');
    expect(ctx.depth).toBe(0);
    expect(ctx.calls.at(-1)!.op).toBe('restore');
    pushHitbox('info', [0, 0, 1, 1]);
    expect(hitboxes.map((h) => h.key)).toEqual(['counter']);
  });

  it('treats missing or null options as none', () => {
    const ctx = new RecordingContext();
    expect(() => renderCard(ctx.asCanvas2D(), makeCard(), 0, null as never)).not.toThrow();
    expect(() => renderCard(ctx.asCanvas2D(), makeCard(), 0)).not.toThrow();
    expect(log.filter((l) => l.name === 'overlays').map((l) => l.args[4])).toEqual([{}, {}]);
  });

  it('passes the options through to the overlays', () => {
    const options = { showSelection: true, selectedId: 4 };
    const ctx = new RecordingContext();
    renderCard(ctx.asCanvas2D(), makeCard(), 0, options);
    expect(log.find((l) => l.name === 'overlays')!.args[4]).toBe(options);
  });
});
