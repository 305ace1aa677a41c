// The Output panel (map mode): edits the open output directly.
import { save } from '../project';
import { addRefresher, showValue } from './bindings';
import { fillPresetChoice } from './cardPanels';
import { ui } from './dom';
import { activeOutput } from './editorState';
import { commitNumber } from './numbers';
import { outputPresets, presetIndexFor } from './presets';

/** Shows the open output's preset row, else "Custom"; nothing while no output is open. */
export function syncOutputPreset(): void {
  const output = activeOutput();
  if (output) ui().outPreset.value = String(presetIndexFor(outputPresets, output.width, output.height));
}

function bindSide(element: HTMLInputElement, field: 'width' | 'height'): void {
  element.addEventListener('change', () => {
    const output = activeOutput();
    if (!output) return;
    const value = commitNumber(element.value, 16, 16384);
    element.value = String(value);
    output[field] = value;
    syncOutputPreset();
    save();
  });
}

function bindText(element: HTMLInputElement | HTMLSelectElement, field: 'animation' | 'animAngle' | 'animColor'): void {
  element.addEventListener('input', () => {
    const output = activeOutput();
    if (!output) return;
    output[field] = element.value;
    save();
  });
}

export function bindOutputPanel(): void {
  const { outPreset, outWidth, outHeight, outAnimation, outAnimAngle, outAnimColor } = ui();
  fillPresetChoice(outPreset, outputPresets);
  outPreset.addEventListener('change', () => {
    const output = activeOutput();
    const size = outputPresets[Number(outPreset.value)]?.size;
    if (!output || !size) return;
    [output.width, output.height] = size;
    showValue(outWidth, output.width);
    showValue(outHeight, output.height);
    save();
  });
  bindSide(outWidth, 'width');
  bindSide(outHeight, 'height');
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
