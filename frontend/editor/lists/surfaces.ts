// The surfaces list (map mode): one row per surface of the open output.
import { deleteScreen, duplicateScreen, num, type ScreenRecord } from '../../project';
import { button, deleteButton, el, line, numberInput, rectGrid, row, slider, sliderLine } from './dom';
import { fieldNumber, rectFieldRanges, rotationField, rotationRange } from './rules';
import { markSelected, type ListsEditor } from './types';

type RectFields = Record<'x' | 'y' | 'w' | 'h', HTMLInputElement>;

export interface ScreenList {
  renderScreenList(): void;
  /** Shows the surface's x, y, w, h in its row without rebuilding (during a drag). */
  syncScreenFields(screen: ScreenRecord): void;
}

export function makeScreenList(container: HTMLElement, editor: ListsEditor): ScreenList {
  const doc = container.ownerDocument;
  const rows = new Map<number, HTMLElement>();
  // Remembered by surface id, cleared at every rebuild.
  const rectFields = new Map<number, RectFields>();

  function screenRow(screen: ScreenRecord): HTMLElement {
    const r = row(doc, editor.vars.selectedScreenId === screen.id, () => {
      if (editor.vars.selectedScreenId === screen.id) return;
      editor.vars.selectedScreenId = screen.id;
      markSelected(rows, screen.id);
    });
    rows.set(screen.id, r);

    const include = el(doc, 'input', { type: 'checkbox', title: 'Include in Cards exports' });
    include.checked = screen.include !== false;
    include.addEventListener('change', () => { screen.include = include.checked; editor.save(); });
    const label = el(doc, 'input', { type: 'text', className: 'row-name' });
    label.value = screen.label ?? '';
    label.addEventListener('input', () => { screen.label = label.value; editor.save(); });
    const colour = el(doc, 'input', { type: 'color', className: 'row-colour' });
    colour.value = screen.color;
    colour.addEventListener('input', () => { screen.color = colour.value; editor.save(); });

    const rotTitle = 'Rotate surface (double-click to reset)';
    const rot = slider(doc, num(screen.rot), rotationRange);
    const rotField = numberInput(doc, num(screen.rot), rotationRange, { title: 'Rotation (degrees)', className: 'row-rot' });
    rot.addEventListener('input', () => {
      screen.rot = Number(rot.value);
      rotField.value = rot.value;
      editor.save();
    });
    rotField.addEventListener('change', () => {
      const value = rotationField(rotField.value);
      screen.rot = value;
      rot.value = rotField.value = String(value);
      editor.save();
    });
    rot.addEventListener('dblclick', () => {
      screen.rot = 0;
      rot.value = rotField.value = '0';
      editor.save();
    });
    const rotLine = sliderLine(doc, '↻', rotTitle, rot);
    rotLine.append(rotField);

    const fields: RectFields = {
      x: numberInput(doc, num(screen.x), rectFieldRanges.x),
      y: numberInput(doc, num(screen.y), rectFieldRanges.y),
      w: numberInput(doc, num(screen.w), rectFieldRanges.w),
      h: numberInput(doc, num(screen.h), rectFieldRanges.h),
    };
    for (const key of ['x', 'y', 'w', 'h'] as const) {
      const field = fields[key];
      field.addEventListener('change', () => {
        const value = fieldNumber(field.value);
        screen[key] = value;
        field.value = String(value);
        editor.save();
      });
    }
    rectFields.set(screen.id, fields);

    r.append(
      line(doc, include, label, colour),
      line(doc,
        button(doc, '✎ Edit card', () => editor.editScreen(screen.id)),
        button(doc, '⧉ Duplicate', () => { const o = editor.activeOutput(); if (o) duplicateScreen(o, screen); }),
        deleteButton(doc, () => { const o = editor.activeOutput(); if (o) deleteScreen(o, screen); }),
      ),
      rotLine,
      rectGrid(doc, fields),
    );
    return r;
  }

  return {
    renderScreenList() {
      rows.clear();
      rectFields.clear();
      const output = editor.activeOutput();
      container.replaceChildren(...(output ? output.screens.map(screenRow) : []));
    },
    syncScreenFields(screen) {
      const fields = rectFields.get(screen.id);
      if (!fields) return;
      for (const key of ['x', 'y', 'w', 'h'] as const) fields[key].value = String(num(screen[key]));
    },
  };
}
