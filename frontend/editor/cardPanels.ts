// The card-mode panels: resolution and its presets, the pattern with the LED
// box and its size coupling, timing, element toggles, colours and title.
// Limits, ranges and choices come from the card's field table.
import { edit } from '../project';
import { cardFields, rateLabel, type NumberRange, type NumericCardField } from '../render';
import { bindInput, bindNumber, controlsOrigin, showValue } from './bindings';
import { control, ui } from './dom';
import { editedCard, editingSurface, getSetting, setSetting } from './editorState';
import { ledSize, maxLedSide } from './numbers';
import { elementToggles, presetIndexFor, resolutionPresets, type SizePreset } from './presets';
import { bindTimecodeStart, showTimecodeStart } from './timecodeControl';

/** Fills a preset choice; each option's value is its row index. */
export function fillPresetChoice(select: HTMLSelectElement, presets: readonly SizePreset[]): void {
  select.replaceChildren(...presets.map((preset, index) => new Option(preset.label, String(index))));
}

/** Gives a spinner or slider the range it declares (which bounds its arrows, not typed values). */
export function declareRange(element: HTMLInputElement | HTMLSelectElement, range: NumberRange | undefined): void {
  if (!range) return;
  element.setAttribute('min', String(range.min));
  element.setAttribute('max', String(range.max));
  element.setAttribute('step', range.step === 0 ? 'any' : String(range.step));
}

/** Binds a numeric field with the limits of its field description, and declares its range. */
function bindField(key: NumericCardField, after?: () => void): void {
  const { edit: limits, declared } = cardFields[key];
  declareRange(control(key), declared ?? limits);
  bindNumber(key, key, { min: limits?.min, max: limits?.max, after });
}

/** Shows the first resolution preset of the edited size, else "Custom". */
export function syncResolutionPreset(): void {
  ui().preset.value = String(presetIndexFor(resolutionPresets, getSetting('width'), getSetting('height')));
}

function showSize(): void {
  showValue(ui().width, getSetting('width'));
  showValue(ui().height, getSetting('height'));
}

function bindResolution(): void {
  const { preset } = ui();
  fillPresetChoice(preset, resolutionPresets);
  preset.addEventListener('change', () => {
    const size = resolutionPresets[Number(preset.value)]?.size;
    if (!size) return;
    edit(`change Preset`, () => {
      setSetting('width', size[0]);
      setSetting('height', size[1]);
    }, { origin: controlsOrigin });
    showSize();
  });
  bindField('width', syncResolutionPreset);
  bindField('height', syncResolutionPreset);
}

const toggleBoxes = new Map<string, HTMLInputElement>();

/** Builds the element check boxes (label: a space, then the text) and binds them. */
function bindElementToggles(): void {
  const { elementToggles: holder } = ui();
  for (const toggle of elementToggles) {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.id = toggle.key;
    const label = document.createElement('label');
    label.className = 'check';
    label.append(box, ` ${toggle.label}`);
    holder.append(label);
    toggleBoxes.set(toggle.key, box);
    bindInput(toggle.key, toggle.key);
  }
}

/**
 * The LED panel grid drives the card size: the standalone card becomes the
 * grid's product (bounded so no impossible raster is made); a surface keeps
 * its rectangle and the hint compares the two. Changes the record only as
 * part of the edit that calls it (or the next one).
 */
export function updateLedSize(): void {
  const across = getSetting('panelsX');
  const down = getSetting('panelsY');
  const size = ledSize(across, getSetting('panelW'), down, getSetting('panelH'));
  const surface = editingSurface();
  let hint: string;
  if (surface) {
    hint = `${across} × ${down} panels = ${size.pw} × ${size.ph}px (surface is ${surface.w} × ${surface.h})`;
  } else {
    setSetting('width', size.width);
    setSetting('height', size.height);
    showSize();
    syncResolutionPreset();
    hint = `${across} × ${down} panels → ${size.pw} × ${size.ph}px`;
    if (size.width !== size.pw || size.height !== size.ph) hint += ` (card limited to ${maxLedSide}px a side)`;
  }
  ui().ledHint.textContent = hint;
}

/** The LED box only for the LED pattern; the standard-only toggles only for the standard card. */
export function updatePatternControls(): void {
  const pattern = getSetting('pattern');
  ui().ledBox.hidden = pattern !== 'led';
  if (pattern === 'led') updateLedSize();
  for (const toggle of elementToggles) {
    if (!toggle.standardOnly) continue;
    const box = toggleBoxes.get(toggle.key);
    if (!box) continue;
    box.disabled = pattern !== 'standard';
    box.closest('label')?.classList.toggle('disabled', box.disabled);
  }
}

function bindPattern(): void {
  bindInput('pattern', 'pattern', updatePatternControls);
  for (const key of ['panelW', 'panelH', 'panelsX', 'panelsY'] as const) bindField(key, updateLedSize);
  bindInput('panelColorA', 'panelColorA');
  bindInput('panelColorB', 'panelColorB');
}

/** The frame rates offered, from the field description. */
function fillRateChoice(): void {
  const rates = cardFields.fps.options ?? [];
  const choice = ui().fps;
  choice.replaceChildren(...rates.map((rate) => new Option(rateLabel(rate), String(rate))));
}

function bindTimingAndLook(): void {
  fillRateChoice();
  // Choices and sliders give text; the project's frame rate and the info size are numbers.
  // The start timecode is shown as the new rate counts it (drop-frame or not).
  bindInput('fps', 'fps', () => {
    setSetting('fps', Number(getSetting('fps')));
    showTimecodeStart();
  });
  bindField('duration');
  bindTimecodeStart();
  bindInput('countDown', 'countDown');
  bindInput('animation', 'animation');
  declareRange(control('animAngle'), cardFields.animAngle.edit);
  bindInput('animAngle', 'animAngle');
  bindField('gridSize');
  declareRange(control('infoSize'), cardFields.infoSize.edit);
  bindInput('infoSize', 'infoSize', () => setSetting('infoSize', Number(getSetting('infoSize'))));
  bindInput('bg', 'bg');
  bindInput('bgColor', 'bgColor');
  bindInput('fgColor', 'fgColor');
  bindInput('accentColor', 'accentColor');
  bindInput('title', 'title');
}

/** Start-up: every card-mode control, in the start-up order. */
export function bindCardPanels(): void {
  bindResolution();
  bindElementToggles();
  bindPattern();
  updatePatternControls();
  bindTimingAndLook();
  ui().resetLayout.addEventListener('click', () => {
    edit('reset layout', () => { editedCard().layout = {}; }, { origin: controlsOrigin });
  });
}
