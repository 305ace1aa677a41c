// The overlay list (card mode): one row per text or logo of the edited card.
import type { Overlay } from '../../render';
import { deleteButton, el, line, row, slider, sliderLine } from './dom';
import { imageOverlayLabel, overlayRanges, textAreaRows, type SliderRange } from './rules';
import { overlayName } from '../stepNames';
import { markSelected, type ListsEditor } from './types';

const sliderWords = { size: 'size', scale: 'size', rot: 'rotation', opacity: 'opacity' } as const;

function shown(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** Edits made in this list's rows: the list does not rebuild under the user's hands. */
export const overlaysOrigin = 'overlays';

export function makeOverlayList(container: HTMLElement, editor: ListsEditor): () => void {
  const doc = container.ownerDocument;
  const rows = new Map<number, HTMLElement>();
  const rowEdit = (label: string, apply: () => void, merge?: string) => editor.edit(label, apply, { origin: overlaysOrigin, merge });

  /** A slider bound to a numeric overlay field; a reset value makes a double-click restore it. */
  function boundSlider(overlay: Overlay, key: 'size' | 'scale' | 'rot' | 'opacity', range: SliderRange,
    fallback: number, reset?: number): HTMLInputElement {
    const input = slider(doc, shown(overlay[key], fallback), range);
    const label = `change ${sliderWords[key]} of ${overlayName(overlay)}`;
    const sliding = editor.typedStep(input, `overlay-${key}:${overlay.id}`).merge;
    input.addEventListener('input', () => rowEdit(label, () => { overlay[key] = Number(input.value); }, sliding));
    if (reset !== undefined) {
      input.addEventListener('dblclick', () => {
        input.value = String(reset);
        rowEdit(label, () => { overlay[key] = reset; });
      });
    }
    return input;
  }

  function removeOverlay(overlay: Overlay): void {
    editor.edit(`delete ${overlayName(overlay)}`, () => {
      const overlays = editor.editedCard().overlays;
      const index = overlays.indexOf(overlay);
      if (index >= 0) overlays.splice(index, 1);
      if (editor.vars.selectedOverlayId === overlay.id) editor.vars.selectedOverlayId = null;
    });
  }

  function overlayRow(overlay: Overlay): HTMLElement {
    const r = row(doc, editor.vars.selectedOverlayId === overlay.id, () => {
      if (editor.vars.selectedOverlayId === overlay.id) return;
      editor.vars.selectedOverlayId = overlay.id;
      markSelected(rows, overlay.id);
    });
    rows.set(overlay.id, r);

    let head: HTMLElement;
    let sizeLine: HTMLElement;
    if (overlay.type === 'text') {
      const text = el(doc, 'textarea', { className: 'row-text' });
      text.value = overlay.text ?? '';
      text.rows = textAreaRows(text.value);
      const typing = editor.typedStep(text, `overlay-text:${overlay.id}`).merge;
      text.addEventListener('input', () => {
        text.rows = textAreaRows(text.value);
        rowEdit('change text', () => { overlay.text = text.value; }, typing);
      });
      head = text;
      const colour = el(doc, 'input', { type: 'color', className: 'row-colour' });
      colour.value = overlay.color ?? editor.editedCard().fgColor;
      const picking = editor.typedStep(colour, `overlay-colour:${overlay.id}`).merge;
      colour.addEventListener('input', () => rowEdit(`colour ${overlayName(overlay)}`, () => { overlay.color = colour.value; }, picking));
      sizeLine = line(doc, boundSlider(overlay, 'size', overlayRanges.size, 0.05), colour);
    } else {
      head = el(doc, 'span', { className: 'row-image-name' }, imageOverlayLabel(overlay));
      sizeLine = line(doc, boundSlider(overlay, 'scale', overlayRanges.scale, 0.15));
    }

    const sliders = sliderLine(doc, '↻', 'Rotate (double-click to reset)', boundSlider(overlay, 'rot', overlayRanges.rot, 0, 0));
    const opacity = sliderLine(doc, '◐', 'Opacity', boundSlider(overlay, 'opacity', overlayRanges.opacity, 1, 1));
    sliders.append(...opacity.childNodes);

    const solid = el(doc, 'input', { type: 'checkbox' });
    solid.checked = overlay.bgOn === true;
    solid.addEventListener('change', () => rowEdit(`${solid.checked ? 'tick' : 'untick'} Solid BG of ${overlayName(overlay)}`, () => { overlay.bgOn = solid.checked; }));
    const bg = el(doc, 'input', { type: 'color', title: 'Background colour', className: 'row-colour' });
    bg.value = overlay.bgColor || '#000000';
    const pickingBg = editor.typedStep(bg, `overlay-bg:${overlay.id}`).merge;
    bg.addEventListener('input', () => {
      solid.checked = true;
      rowEdit(`colour background of ${overlayName(overlay)}`, () => {
        overlay.bgColor = bg.value;
        overlay.bgOn = true;
      }, pickingBg);
    });

    r.append(
      line(doc, head, deleteButton(doc, () => removeOverlay(overlay))),
      sizeLine,
      sliders,
      line(doc, el(doc, 'label', {}, solid, ' Solid BG'), bg),
    );
    return r;
  }

  function renderOverlayList(): void {
    rows.clear();
    container.replaceChildren(...(editor.editedCard().overlays ?? []).map(overlayRow));
  }
  return renderOverlayList;
}
