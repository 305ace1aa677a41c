// The overlay list (card mode): one row per text or logo of the edited card.
import type { Overlay } from '../../render';
import { deleteButton, el, line, row, slider, sliderLine } from './dom';
import { imageOverlayLabel, overlayRanges, textAreaRows, type SliderRange } from './rules';
import { markSelected, type ListsEditor } from './types';

function shown(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

export function makeOverlayList(container: HTMLElement, editor: ListsEditor): () => void {
  const doc = container.ownerDocument;
  const rows = new Map<number, HTMLElement>();

  /** A slider bound to a numeric overlay field; a reset value makes a double-click restore it. */
  function boundSlider(overlay: Overlay, key: 'size' | 'scale' | 'rot' | 'opacity', range: SliderRange,
    fallback: number, reset?: number): HTMLInputElement {
    const input = slider(doc, shown(overlay[key], fallback), range);
    input.addEventListener('input', () => { overlay[key] = Number(input.value); editor.save(); });
    if (reset !== undefined) {
      input.addEventListener('dblclick', () => {
        input.value = String(reset);
        overlay[key] = reset;
        editor.save();
      });
    }
    return input;
  }

  function removeOverlay(overlay: Overlay): void {
    const overlays = editor.editedCard().overlays;
    const index = overlays.indexOf(overlay);
    if (index >= 0) overlays.splice(index, 1);
    if (editor.vars.selectedOverlayId === overlay.id) editor.vars.selectedOverlayId = null;
    renderOverlayList();
    editor.save();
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
      text.addEventListener('input', () => {
        overlay.text = text.value;
        text.rows = textAreaRows(text.value);
        editor.save();
      });
      head = text;
      const colour = el(doc, 'input', { type: 'color', className: 'row-colour' });
      colour.value = overlay.color ?? editor.editedCard().fgColor;
      colour.addEventListener('input', () => { overlay.color = colour.value; editor.save(); });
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
    solid.addEventListener('change', () => { overlay.bgOn = solid.checked; editor.save(); });
    const bg = el(doc, 'input', { type: 'color', title: 'Background colour', className: 'row-colour' });
    bg.value = overlay.bgColor || '#000000';
    bg.addEventListener('input', () => {
      overlay.bgColor = bg.value;
      overlay.bgOn = true;
      solid.checked = true;
      editor.save();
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
