import { describe, expect, it } from 'vitest';
import { drawOverlays } from './overlays';
import { makeCard, type Bbox, type Overlay, type OverlayImage } from '../card';
import type { RenderOptions } from '../options';
import { sansStack } from '../fonts';
import { RecordingContext } from '../testing/recordingContext';

const image = (width: number, height: number) => ({ width, height }) as unknown as OverlayImage;
/** An <img>: laid out at one size, decoded at its natural size (0 × 0 while loading). */
const laidOut = (width: number, height: number, naturalWidth: number, naturalHeight: number) =>
  ({ width, height, naturalWidth, naturalHeight }) as unknown as OverlayImage;
const text = (fields: Partial<Overlay> = {}): Overlay => ({ id: 1, type: 'text', x: 0.5, y: 0.3, text: 'SAMPLE TEXT', size: 0.05, color: '#ffcc00', ...fields });
const logo = (fields: Partial<Overlay> = {}): Overlay => ({ id: 2, type: 'image', x: 0.5, y: 0.7, scale: 0.15, name: 'logo.png', dataURL: 'data:,', img: image(400, 200), ...fields });

function draw(overlays: Overlay[], options: RenderOptions = {}) {
  const rc = new RecordingContext();
  drawOverlays(rc.asCanvas2D(), makeCard({ overlays }), 1920, 1080, options, '#00e08a');
  expect(rc.depth).toBe(0);
  return rc;
}

const close = (box: number[]) => box.map((v) => expect.closeTo(v, 6));
// "SAMPLE TEXT" at 54 px: 11 characters of 0.6 × 54.
const tw = 11 * 0.6 * 54;

describe('drawOverlays bounds', () => {
  it.each<[string, Overlay, Bbox]>([
    ['a text without box is 16 px wider than its text and 1.3·fs tall', text(), [960 - tw / 2 - 8, 324 - 35.1, tw + 16, 70.2]],
    ['the same text rotated 90° swaps the sides', text({ rot: 90 }), [960 - 35.1, 324 - tw / 2 - 8, 70.2, tw + 16]],
    ['rotated −90° alike', text({ rot: -90 }), [960 - 35.1, 324 - tw / 2 - 8, 70.2, tw + 16]],
    ['a text with a box adds 0.35·fs across and 0.2·fs down', text({ bgOn: true }), [960 - tw / 2 - 18.9, 324 - 35.1 - 10.8, tw + 37.8, 70.2 + 21.6]],
    ['two lines add one line height of 1.15·fs', text({ text: 'SAMPLE TEXT\nAB' }), [960 - tw / 2 - 8, 324 - (70.2 + 62.1) / 2, tw + 16, 70.2 + 62.1]],
    ['a logo at 0.15 from a 400 × 200 image is 288 × 144', logo(), [816, 684, 288, 144]],
    ['a text of size 0.1 is set in 108 px type', text({ size: 0.1 }), [960 - 356.4 - 8, 324 - 70.2, 712.8 + 16, 140.4]],
    ['a logo at 0.3 is 576 × 288', logo({ scale: 0.3 }), [672, 612, 576, 288]],
    ['a logo from a 1 × 1 picture is square', logo({ img: image(1, 1) }), [816, 612, 288, 288]],
    ['a logo with a box adds 17.28 on every side', logo({ bgOn: true }), [816 - 17.28, 684 - 17.28, 288 + 34.56, 144 + 34.56]],
    ['a text size that is not a positive number reads as a new text\'s 0.05', text({ size: -0.1 }), [960 - tw / 2 - 8, 324 - 35.1, tw + 16, 70.2]],
    ['an image scale that is not a positive number reads as a new logo\'s 0.15', logo({ scale: 0 }), [816, 684, 288, 144]],
    ['a logo rotated 45° encloses its rotated box', logo({ rot: 45 }), [960 - 216 * Math.SQRT1_2, 756 - 216 * Math.SQRT1_2, 432 * Math.SQRT1_2, 432 * Math.SQRT1_2]],
    ['a text without a usable y sits where a new text does', text({ y: undefined }), [960 - tw / 2 - 8, 324 - 35.1, tw + 16, 70.2]],
    ['a logo without a usable y sits where a new logo does', logo({ y: 'low' as unknown as number }), [816, 684, 288, 144]],
    // An <img> shown elsewhere at 40 × 40 reports that as its width and height.
    ['a logo keeps its picture\'s natural proportions', logo({ img: laidOut(40, 40, 400, 200) }), [816, 684, 288, 144]],
  ])('%s', (_name, overlay, bbox) => {
    draw([overlay]);
    expect(overlay._bbox).toEqual(close(bbox));
  });
});

describe('drawOverlays drawing', () => {
  it('draws a text overlay at its centre, rotation and opacity, bracketed by save and restore', () => {
    const overlay = text({ rot: 30, opacity: 0.5, bgOn: true, bgColor: '', text: 'SAMPLE TEXT\nAB' });
    const rc = draw([overlay]);
    expect(rc.calls[0]!.op).toBe('save');
    expect(rc.calls.at(-1)!.op).toBe('restore');
    expect(rc.ops('translate')[0]!.args).toEqual([960, 324]);
    expect(rc.ops('rotate')[0]!.args[0]).toBeCloseTo(Math.PI / 6, 6);
    const box = rc.ops('fillRect')[0]!;
    expect(box.args).toEqual(close([-tw / 2 - 18.9, -(70.2 + 62.1) / 2 - 10.8, tw + 37.8, 70.2 + 62.1 + 21.6]));
    expect([box.state.fillStyle, box.state.globalAlpha]).toEqual(['#000000', 0.5]);
    const texts = rc.ops('fillText');
    expect(texts.map((c) => c.args)).toEqual([['SAMPLE TEXT', 0, -31.05], ['AB', 0, 31.05]]);
    for (const c of texts) {
      expect([c.state.font, c.state.textAlign, c.state.textBaseline, c.state.fillStyle, c.state.globalAlpha])
        .toEqual([`700 54px ${sansStack}`, 'center', 'middle', '#ffcc00', 0.5]);
    }
  });

  it('draws a logo with smoothing into its box over its backing', () => {
    const overlay = logo({ bgOn: true, bgColor: '#123456', opacity: 0 });
    const rc = draw([overlay]);
    const box = rc.ops('fillRect')[0]!;
    expect(box.args).toEqual(close([-144 - 17.28, -72 - 17.28, 288 + 34.56, 144 + 34.56]));
    expect([box.state.fillStyle, box.state.globalAlpha]).toEqual(['#123456', 0]);
    const picture = rc.ops('drawImage')[0]!;
    expect(picture.args).toEqual([overlay.img, -144, -72, 288, 144]);
    expect(picture.state.imageSmoothingEnabled).toBe(true);
  });

  it.each<[string, Partial<Overlay>, string, string]>([
    ['an absent colour takes the card lines colour', { color: undefined }, '#ffffff', 'SAMPLE TEXT'],
    ['a colour that is no colour text takes the card lines colour', { color: 'bright' }, '#ffffff', 'SAMPLE TEXT'],
    ['an upper-case colour text is read', { color: '#FFCC00' }, '#ffcc00', 'SAMPLE TEXT'],
    ['a text that is not text is written as text', { text: 42 as unknown as string }, '#ffcc00', '42'],
    ['an absent text writes an empty line', { text: undefined }, '#ffcc00', ''],
  ])('%s', (_name, fields, colour, written) => {
    const call = draw([text(fields)]).ops('fillText')[0]!;
    expect([call.state.fillStyle, call.args[0]]).toEqual([colour, written]);
  });

  it.each<[string, unknown, string]>([
    ['absent', undefined, '#000000'],
    ['empty', '', '#000000'],
    ['no colour text', 'navy-ish', '#000000'],
    ['a colour', '#123456', '#123456'],
  ])('a backing colour that is %s fills with %s', (_name, bgColor, fill) => {
    for (const overlay of [text({ bgOn: true }), logo({ bgOn: true })]) {
      (overlay as unknown as Record<string, unknown>).bgColor = bgColor;
      expect(draw([overlay]).ops('fillRect')[0]!.state.fillStyle).toBe(fill);
    }
  });

  it.each<[unknown, number]>([
    [undefined, 1], [0, 0], [0.35, 0.35], [1.5, 1], [-0.5, 0], ['half', 1],
  ])('an opacity of %j draws at global alpha %d', (opacity, alpha) => {
    for (const overlay of [text({ opacity: opacity as number }), logo({ opacity: opacity as number })]) {
      const drawn = draw([overlay]).calls.find((c) => c.op === 'fillText' || c.op === 'drawImage')!;
      expect(drawn.state.globalAlpha).toBe(alpha);
    }
  });

  it('skips a logo still decoding and any unknown type, leaving their bounds as they were', () => {
    const old: Bbox = [1, 2, 3, 4];
    const pending = logo({ img: undefined, _bbox: [...old] });
    const loading = logo({ img: laidOut(40, 40, 0, 0), _bbox: [...old] });
    const unknown = { ...text(), type: 'shape' as 'text', _bbox: [...old] as Bbox };
    const rc = draw([pending, loading, unknown], { showSelection: true, selectedId: 2 });
    expect(rc.calls).toEqual([]);
    for (const overlay of [pending, loading, unknown]) expect(overlay._bbox).toEqual(old);
  });

  it.each([[0, 200], [400, 0]])('draws no logo from a picture of %i × %i, which has no proportions', (width, height) => {
    const overlay = logo({ img: laidOut(40, 40, width, height), _bbox: [1, 2, 3, 4] });
    expect(draw([overlay]).calls).toEqual([]);
    expect(overlay._bbox).toEqual([1, 2, 3, 4]);
  });

  it('restores the drawing state after each overlay and draws later ones over earlier ones', () => {
    const rc = draw([text({ id: 1, rot: 90, opacity: 0.3 }), logo({ id: 2 }), text({ id: 3, x: 0.1 })]);
    const saves = rc.calls.flatMap((c, i) => (c.op === 'save' || c.op === 'restore' ? [[c.op, i]] : []));
    expect(saves.map(([op]) => op)).toEqual(['save', 'restore', 'save', 'restore', 'save', 'restore']);
    for (const [op, i] of saves) {
      if (op === 'restore') expect([rc.calls[i as number]!.state.transform, rc.calls[i as number]!.state.globalAlpha]).toEqual([[1, 0, 0, 1, 0, 0], 1]);
    }
    const drawn = rc.calls.filter((c) => c.op === 'fillText' || c.op === 'drawImage').map((c) => c.state.transform[4]);
    expect(drawn).toEqual([960, 960, 192]);
  });
});

describe('selection outline', () => {
  it.each<[string, RenderOptions, boolean]>([
    ['selected and shown', { showSelection: true, selectedId: 1 }, true],
    ['selected but not shown', { showSelection: false, selectedId: 1 }, false],
    ['shown but another selected', { showSelection: true, selectedId: 7 }, false],
    ['no options', {}, false],
    ['shown with nothing selected', { showSelection: true }, false],
    ['shown with the selection cleared to null', { showSelection: true, selectedId: null as unknown as number }, false],
  ])('%s → outline %s', (_name, options, outlined) => {
    const overlay = text({ id: 1, rot: 90, opacity: 0.5, bgOn: true });
    // The logo stands for a hand-edited record with a null id.
    const rc = draw([overlay, logo({ id: null as unknown as number })], options);
    const strokes = rc.ops('strokeRect');
    if (!outlined) {
      expect(strokes).toEqual([]);
      return;
    }
    expect(strokes).toHaveLength(1);
    const outline = strokes[0]!;
    // Unrotated, opaque, dashed, right after its overlay and before the next one.
    expect(outline.args).toEqual(close(overlay._bbox!));
    expect(outline.state).toMatchObject({ strokeStyle: '#00e08a', lineWidth: 2, lineDash: [8, 6], globalAlpha: 1, transform: [1, 0, 0, 1, 0, 0] });
    const at = rc.calls.indexOf(outline);
    expect(rc.calls[at + 1]).toMatchObject({ op: 'setLineDash', args: [[]] });
    expect(rc.calls.findIndex((c) => c.op === 'drawImage')).toBeGreaterThan(at);
  });
});
