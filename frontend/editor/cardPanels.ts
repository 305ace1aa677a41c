// The card-mode panels: resolution and its presets, the pattern with the LED
// box and its size coupling, timing, element toggles, colours and title.
import { save } from '../project';
import { bindInput, bindNumber, showValue } from './bindings';
import { ui } from './dom';
import { editedCard, editingScreen, getSetting, setSetting } from './editorState';
import { ledSize, maxLedSide } from './numbers';
import { elementToggles, presetIndexFor, resolutionPresets, type SizePreset } from './presets';

/** Fills a preset choice; each option's value is its row index. */
export function fillPresetChoice(select: HTMLSelectElement, presets: readonly SizePreset[]): void {
  select.replaceChildren(...presets.map((preset, index) => new Option(preset.label, String(index))));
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
    setSetting('width', size[0]);
    setSetting('height', size[1]);
    showSize();
    save();
  });
  bindNumber('width', 'width', { min: 16, max: 8192, after: syncResolutionPreset });
  bindNumber('height', 'height', { min: 16, max: 8192, after: syncResolutionPreset });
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
 * its rectangle and the hint compares the two. Does not save.
 */
export function updateLedSize(): void {
  const across = getSetting('panelsX');
  const down = getSetting('panelsY');
  const size = ledSize(across, getSetting('panelW'), down, getSetting('panelH'));
  const screen = editingScreen();
  let hint: string;
  if (screen) {
    hint = `${across} × ${down} panels = ${size.pw} × ${size.ph}px (surface is ${screen.w} × ${screen.h})`;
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
  for (const key of ['panelW', 'panelH'] as const) bindNumber(key, key, { min: 1, max: 4096, after: updateLedSize });
  for (const key of ['panelsX', 'panelsY'] as const) bindNumber(key, key, { min: 1, max: 4096, after: updateLedSize });
  bindInput('panelColorA', 'panelColorA');
  bindInput('panelColorB', 'panelColorB');
}

function bindTimingAndLook(): void {
  // Choices and sliders give text; the project's frame rate and the info size are numbers.
  bindInput('fps', 'fps', () => setSetting('fps', Number(getSetting('fps'))));
  bindNumber('duration', 'duration', { min: 1, max: 600 });
  bindInput('countDown', 'countDown');
  bindInput('animation', 'animation');
  bindInput('animAngle', 'animAngle');
  bindNumber('gridSize', 'gridSize', { min: 8, max: 2000 });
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
    editedCard().layout = {};
    save();
  });
}
