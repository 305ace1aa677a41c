// The outputs list (project mode): one row per output.
import { deleteOutput, duplicateOutput, num, type OutputRecord } from '../../project';
import { button, deleteButton, el, line, numberInput, rectGrid, row } from './dom';
import { fieldNumber, presetLabelFor, presetSizeOf, rectFieldRanges } from './rules';
import { markSelected, type ListsEditor } from './types';

const fieldsOf = { x: 'px', y: 'py', w: 'width', h: 'height' } as const;

export function makeOutputList(container: HTMLElement, editor: ListsEditor): () => void {
  const doc = container.ownerDocument;
  const rows = new Map<number, HTMLElement>();

  function presetChoice(output: OutputRecord): HTMLSelectElement {
    const select = el(doc, 'select', { className: 'row-preset' });
    for (const preset of editor.outputPresets) select.append(el(doc, 'option', { value: preset.label }, preset.label));
    select.value = presetLabelFor(editor.outputPresets, output.width, output.height);
    return select;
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
    name.addEventListener('input', () => { output.name = name.value; editor.save(); });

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
      [output.width, output.height] = size;
      fields.w.value = String(size[0]);
      fields.h.value = String(size[1]);
      editor.save();
    });
    for (const key of ['x', 'y', 'w', 'h'] as const) {
      const field = fields[key];
      field.addEventListener('change', () => {
        const value = fieldNumber(field.value);
        output[fieldsOf[key]] = value;
        field.value = String(value);
        syncPreset();
        editor.save();
      });
    }

    r.append(
      line(doc, name),
      line(doc, preset),
      line(doc,
        button(doc, '▶ Open', () => editor.openOutput(output.id)),
        button(doc, 'Save', () => editor.saveOutputFile(output), { title: 'Save this output (incl. surfaces & cards) to a file' }),
        button(doc, '⧉', () => { duplicateOutput(editor.state, output); }, { title: 'Duplicate output (incl. surfaces & cards)' }),
        deleteButton(doc, () => { deleteOutput(editor.state, output); }),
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
