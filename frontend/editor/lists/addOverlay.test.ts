import { describe, expect, it, vi } from 'vitest';
import { defaultCard } from '../../project';
import type { CardSettings, OverlayImage } from '../../render';
import { addLogoOverlay, addTextOverlay, type AddOverlayDeps } from './addOverlay';
import type { ListsEditor } from './types';

function setUp(first: CardSettings) {
  let edited = first;
  const vars = { selectedOverlayId: null as number | null, selectedSurfaceId: null, selectedOutputId: null };
  const edit = vi.fn((_label: string, apply: () => void) => apply());
  const editor = { vars, editedCard: () => edited, edit } as unknown as ListsEditor;
  const renderOverlayList = vi.fn();
  return { editor, vars, renderOverlayList, switchTo(card: CardSettings) { edited = card; } };
}

const picture = { width: 10, height: 5 } as unknown as OverlayImage;
const file = { name: 'brand.png' } as File;

describe('addTextOverlay', () => {
  it('adds "SAMPLE TEXT" in the lines colour, selects it, rebuilds and edits once', () => {
    const card = { ...defaultCard(), fgColor: '#ffffff' };
    const t = setUp(card);
    const overlay = addTextOverlay({ editor: t.editor, renderOverlayList: t.renderOverlayList });
    expect(card.overlays).toEqual([overlay]);
    expect(overlay).toMatchObject({ type: 'text', text: 'SAMPLE TEXT', color: '#ffffff', x: 0.5, y: 0.3, size: 0.05 });
    expect(t.vars.selectedOverlayId).toBe(overlay.id);
    expect(t.renderOverlayList).toHaveBeenCalledOnce();
    expect(t.editor.edit).toHaveBeenCalledOnce();
  });
});

describe('addLogoOverlay', () => {
  it('puts the logo on the card edited when the file was picked', async () => {
    const picked = defaultCard();
    const other = defaultCard();
    const t = setUp(picked);
    let finishDecode!: (img: OverlayImage) => void;
    const deps: AddOverlayDeps = {
      editor: t.editor,
      renderOverlayList: t.renderOverlayList,
      readDataURL: () => Promise.resolve('data:image/png;base64,AAAA'),
      decodePicture: () => new Promise((resolve) => { finishDecode = resolve; }),
    };
    const added = addLogoOverlay(deps, file);
    await Promise.resolve();
    t.switchTo(other);
    finishDecode(picture);
    const overlay = await added;
    expect(other.overlays).toEqual([]);
    expect(picked.overlays).toEqual([overlay]);
    expect(Object.keys(overlay!)).toEqual(['id', 'type', 'name', 'dataURL', 'img', 'x', 'y', 'scale']);
    expect(overlay).toMatchObject({ type: 'image', name: 'brand.png', img: picture, x: 0.5, y: 0.7, scale: 0.15 });
    expect(t.editor.edit).toHaveBeenCalledOnce();
  });

  it('adds nothing, shows nothing and saves nothing for a file that is not a picture', async () => {
    const card = defaultCard();
    const t = setUp(card);
    const result = await addLogoOverlay({
      editor: t.editor, renderOverlayList: t.renderOverlayList,
      readDataURL: () => Promise.resolve('data:text/plain;base64,AAAA'),
      decodePicture: () => Promise.reject(new Error('not a picture')),
    }, file);
    expect(result).toBeUndefined();
    expect(card.overlays).toEqual([]);
    expect(t.renderOverlayList).not.toHaveBeenCalled();
    expect(t.editor.edit).not.toHaveBeenCalled();
  });
});
