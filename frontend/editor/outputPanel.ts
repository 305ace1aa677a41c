// The Output panel (map mode): edits the open output directly.
import { edit, outputSchema, type OutputRecord } from '../project';
import { addRefresher, controlsOrigin, showValue, stepLabel, typedStep } from './bindings';
import { declareRange, fillPresetChoice } from './cardPanels';
import { ui } from './dom';
import { activeOutput } from './editorState';
import { commitNumber } from './numbers';
import { outputPresets, presetIndexFor } from './presets';

/** Shows the open output's preset row, else "Custom"; nothing while no output is open. */
export function syncOutputPreset(): void {
  const output = activeOutput();
  if (output) ui().outPreset.value = String(presetIndexFor(outputPresets, output.width, output.height));
}

/** An edit of the open output; nothing happens while none is open. */
function editOutput(element: HTMLInputElement | HTMLSelectElement, field: string, apply: (output: OutputRecord) => void, merge?: string): void {
  const output = activeOutput();
  if (!output) return;
  edit(stepLabel(element, field), () => apply(output), { origin: controlsOrigin, merge });
}

function bindSide(element: HTMLInputElement, field: 'width' | 'height'): void {
  const limits = outputSchema[field].edit!;
  declareRange(element, limits);
  element.addEventListener('change', () => {
    if (!activeOutput()) return;
    const value = commitNumber(element.value, limits.min, limits.max);
    element.value = String(value);
    editOutput(element, field, (output) => { output[field] = value; });
    syncOutputPreset();
  });
}

function bindText(element: HTMLInputElement | HTMLSelectElement, field: 'animation' | 'animAngle' | 'animColor'): void {
  const merge = element instanceof HTMLSelectElement ? undefined : typedStep(element, `output:${field}`).merge;
  element.addEventListener('input', () => {
    // The choice list and the text fields hold only values the record accepts.
    editOutput(element, field, (output) => { (output as unknown as Record<typeof field, string>)[field] = element.value; }, merge);
  });
}

export function bindOutputPanel(): void {
  const { outPreset, outWidth, outHeight, outAnimation, outAnimAngle, outAnimColor } = ui();
  fillPresetChoice(outPreset, outputPresets);
  outPreset.addEventListener('change', () => {
    const size = outputPresets[Number(outPreset.value)]?.size;
    if (!size) return;
    editOutput(outPreset, 'preset', (output) => { [output.width, output.height] = size; });
    const output = activeOutput();
    showValue(outWidth, output?.width);
    showValue(outHeight, output?.height);
  });
  bindSide(outWidth, 'width');
  bindSide(outHeight, 'height');
  declareRange(outAnimAngle, outputSchema.animAngle.edit);
  bindText(outAnimation, 'animation');
  bindText(outAnimAngle, 'animAngle');
  bindText(outAnimColor, 'animColor');
  addRefresher(() => {
    const output = activeOutput();
    showValue(outWidth, output?.width);
    showValue(outHeight, output?.height);
    showValue(outAnimation, output?.animation);
    showValue(outAnimAngle, output?.animAngle);
    outAnimColor.value = typeof output?.animColor === 'string' && output.animColor ? output.animColor : '#ffffff';
  });
}
