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

/** Edits made in this list's rows: the list does not rebuild under the user's hands. */
export const surfacesOrigin = 'surfaces';

export function makeScreenList(container: HTMLElement, editor: ListsEditor): ScreenList {
  const doc = container.ownerDocument;
  const rows = new Map<number, HTMLElement>();
  // Remembered by surface id, cleared at every rebuild.
  const rectFields = new Map<number, RectFields>();
  const rowEdit = (label: string, apply: () => void, merge?: string) => editor.edit(label, apply, { origin: surfacesOrigin, merge });

  function duplicate(screen: ScreenRecord): void {
    const output = editor.activeOutput();
    if (!output) return;
    editor.edit(`duplicate ${screen.label}`, () => { editor.vars.selectedScreenId = duplicateScreen(output, screen).id; });
  }

  function remove(screen: ScreenRecord): void {
    const output = editor.activeOutput();
    if (!output) return;
    editor.edit(`delete ${screen.label}`, () => {
      if (deleteScreen(output, screen) && editor.vars.selectedScreenId === screen.id) editor.vars.selectedScreenId = null;
    });
  }

  function screenRow(screen: ScreenRecord): HTMLElement {
    const r = row(doc, editor.vars.selectedScreenId === screen.id, () => {
      if (editor.vars.selectedScreenId === screen.id) return;
      editor.vars.selectedScreenId = screen.id;
      markSelected(rows, screen.id);
    });
    rows.set(screen.id, r);

    const include = el(doc, 'input', { type: 'checkbox', title: 'Include in Cards exports' });
    include.checked = screen.include !== false;
    include.addEventListener('change', () => rowEdit(`${include.checked ? 'tick' : 'untick'} ${screen.label} for Cards`, () => { screen.include = include.checked; }));
    const label = el(doc, 'input', { type: 'text', className: 'row-name' });
    label.value = screen.label ?? '';
    const typedLabel = editor.typedStep(label, `surface-label:${screen.id}`).merge;
    label.addEventListener('input', () => rowEdit('rename surface', () => { screen.label = label.value; }, typedLabel));
    const colour = el(doc, 'input', { type: 'color', className: 'row-colour' });
    colour.value = screen.color;
    const pickedColour = editor.typedStep(colour, `surface-colour:${screen.id}`).merge;
    colour.addEventListener('input', () => rowEdit(`colour ${screen.label}`, () => { screen.color = colour.value; }, pickedColour));

    const rotTitle = 'Rotate surface (double-click to reset)';
    const rot = slider(doc, num(screen.rot), rotationRange);
    const rotField = numberInput(doc, num(screen.rot), rotationRange, { title: 'Rotation (degrees)', className: 'row-rot' });
    const turning = editor.typedStep(rot, `surface-rot:${screen.id}`).merge;
    rot.addEventListener('input', () => {
      rotField.value = rot.value;
      rowEdit(`rotate ${screen.label}`, () => { screen.rot = Number(rot.value); }, turning);
    });
    rotField.addEventListener('change', () => {
      const value = rotationField(rotField.value);
      rot.value = rotField.value = String(value);
      rowEdit(`rotate ${screen.label}`, () => { screen.rot = value; });
    });
    rot.addEventListener('dblclick', () => {
      rot.value = rotField.value = '0';
      rowEdit(`rotate ${screen.label}`, () => { screen.rot = 0; });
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
        field.value = String(value);
        rowEdit(`change ${key} of ${screen.label}`, () => { screen[key] = value; });
      });
    }
    rectFields.set(screen.id, fields);

    r.append(
      line(doc, include, label, colour),
      line(doc,
        button(doc, '✎ Edit card', () => editor.editScreen(screen.id)),
        button(doc, '⧉ Duplicate', () => duplicate(screen)),
        deleteButton(doc, () => remove(screen)),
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
