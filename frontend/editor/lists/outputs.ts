// The outputs list (project mode): one row per output.
import { deleteOutput, duplicateOutput, num, type OutputRecord } from '../../project';
import { button, deleteButton, el, line, numberInput, rectGrid, row } from './dom';
import { presetLabelFor, presetSizeOf } from '../presets';
import { fieldNumber, rectFieldRanges } from './rules';
import { markSelected, type ListsEditor } from './types';

const fieldsOf = { x: 'px', y: 'py', w: 'width', h: 'height' } as const;

/** Edits made in this list's rows: the list does not rebuild under the user's hands. */
export const outputsOrigin = 'outputs';

export function makeOutputList(container: HTMLElement, editor: ListsEditor): () => void {
  const doc = container.ownerDocument;
  const rows = new Map<number, HTMLElement>();
  const rowEdit = (label: string, apply: () => void, merge?: string) => editor.edit(label, apply, { origin: outputsOrigin, merge });

  function presetChoice(output: OutputRecord): HTMLSelectElement {
    const select = el(doc, 'select', { className: 'row-preset' });
    for (const preset of editor.outputPresets) select.append(el(doc, 'option', { value: preset.label }, preset.label));
    select.value = presetLabelFor(editor.outputPresets, output.width, output.height);
    return select;
  }

  function duplicate(output: OutputRecord): void {
    editor.edit(`duplicate ${output.name}`, () => { editor.vars.selectedOutputId = duplicateOutput(editor.state, output).id; });
  }

  function remove(output: OutputRecord): void {
    editor.edit(`delete ${output.name}`, () => {
      if (deleteOutput(editor.state, output) && editor.vars.selectedOutputId === output.id) editor.vars.selectedOutputId = null;
    });
  }

  function outputRow(output: OutputRecord): HTMLElement {
    const r = row(doc, editor.vars.selectedOutputId === output.id, () => {
      if (editor.vars.selectedOutputId === output.id) return;
      editor.vars.selectedOutputId = output.id;
      markSelected(rows, output.id);
    });
    rows.set(output.id, r);

    const name = el(doc, 'input', { type: 'text', className: 'row-name' });
    name.value = output.name ?? '';
    const typedName = editor.typedStep(name, `output-name:${output.id}`).merge;
    name.addEventListener('input', () => rowEdit('rename output', () => { output.name = name.value; }, typedName));

    const preset = presetChoice(output);
    const fields = {
      x: numberInput(doc, num(output.px), rectFieldRanges.x),
      y: numberInput(doc, num(output.py), rectFieldRanges.y),
      w: numberInput(doc, num(output.width), rectFieldRanges.w),
      h: numberInput(doc, num(output.height), rectFieldRanges.h),
    };
    const syncPreset = (): void => { preset.value = presetLabelFor(editor.outputPresets, output.width, output.height); };
    preset.addEventListener('change', () => {
      const size = presetSizeOf(editor.outputPresets, preset.value);
      if (!size) return;
      rowEdit(`resize ${output.name}`, () => { [output.width, output.height] = size; });
      fields.w.value = String(size[0]);
      fields.h.value = String(size[1]);
    });
    for (const key of ['x', 'y', 'w', 'h'] as const) {
      const field = fields[key];
      field.addEventListener('change', () => {
        const value = fieldNumber(field.value);
        field.value = String(value);
        rowEdit(`change ${key} of ${output.name}`, () => { output[fieldsOf[key]] = value; });
        syncPreset();
      });
    }

    r.append(
      line(doc, name),
      line(doc, preset),
      line(doc,
        button(doc, '▶ Open', () => editor.openOutput(output.id)),
        button(doc, 'Save', () => editor.saveOutputFile(output), { title: 'Save this output (incl. surfaces & cards) to a file' }),
        button(doc, '⧉', () => duplicate(output), { title: 'Duplicate output (incl. surfaces & cards)' }),
        deleteButton(doc, () => remove(output)),
      ),
      rectGrid(doc, fields),
    );
    return r;
  }

  return function renderOutputList(): void {
    rows.clear();
    container.replaceChildren(...editor.state.project.outputs.map(outputRow));
  };
}
