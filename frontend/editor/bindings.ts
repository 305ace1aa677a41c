// The two kinds of control binding and the refreshers they register. Each
// committed value is an edit of the record; the keystrokes of one typed
// value are one step of history.
import { edit } from '../project';
import { control } from './dom';
import { getSetting, setSetting, type SettingKey } from './editorState';
import { history } from './undo';
import { commitNumber } from './numbers';

type Refresher = () => void;

const refreshers: Refresher[] = [];

/** Edits made by the side panel's controls carry this origin: the controls do not refresh themselves. */
export const controlsOrigin = 'controls';

/** Registers a refresher and runs it once now. */
export function addRefresher(refresh: Refresher): void {
  refreshers.push(refresh);
  refresh();
}

/** Copies every setting into its control. */
export function runRefreshers(): void {
  for (const refresh of refreshers) refresh();
}

/** Shows a stored value in a control: a tick when truthy, else its text (absent: empty). */
export function showValue(element: HTMLInputElement | HTMLSelectElement, value: unknown): void {
  if (element instanceof HTMLInputElement && element.type === 'checkbox') element.checked = Boolean(value);
  else element.value = value === undefined || value === null ? '' : String(value);
}

function isCheckBox(element: HTMLInputElement | HTMLSelectElement): element is HTMLInputElement {
  return element instanceof HTMLInputElement && element.type === 'checkbox';
}

/** What a control is called: its label's own words, else its accessible name, else the setting. */
export function controlName(element: HTMLElement, fallback: string): string {
  const label = element.closest('label');
  const words = label
    ? [...label.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent ?? '').join(' ').trim()
    : '';
  return words || element.getAttribute('aria-label') || fallback;
}

/** The name of the step a control's edit makes ("change W", "tick Grid"). */
export function stepLabel(element: HTMLInputElement | HTMLSelectElement, fallback: string): string {
  const name = controlName(element, fallback);
  if (isCheckBox(element)) return `${element.checked ? 'tick' : 'untick'} ${name}`;
  return `change ${name}`;
}

/**
 * Makes the keystrokes (or slider steps, or colour picks) of one control one
 * step of history: they merge until the value is committed.
 */
export function typedStep(element: HTMLElement, key: string): { merge: string } {
  element.addEventListener('change', () => history.seal());
  element.addEventListener('blur', () => history.seal());
  return { merge: key };
}

export interface NumberOptions {
  min?: number;
  max?: number;
  after?: () => void;
}

/**
 * A numeric setting, applied when the value is committed (change): the
 * typed number, the minimum for 0 or no number, rounded and clamped; written
 * back into the control, stored, followed up.
 */
export function bindNumber(id: string, key: SettingKey, options: NumberOptions = {}): void {
  const element = control(id);
  const { min = 1, max = 16384, after } = options;
  element.addEventListener('change', () => {
    const value = commitNumber(element.value, min, max);
    element.value = String(value);
    edit(stepLabel(element, key), () => {
      setSetting(key, value as never);
      after?.();
    }, { origin: controlsOrigin });
  });
  addRefresher(() => showValue(element, getSetting(key)));
}

/**
 * A plain setting, applied on every input event: a check box stores its tick,
 * any other control its text exactly; followed up.
 */
export function bindInput(id: string, key: SettingKey, after?: () => void): void {
  const element = control(id);
  const check = isCheckBox(element);
  const typed = check || element instanceof HTMLSelectElement ? {} : typedStep(element, `control:${id}`);
  element.addEventListener('input', () => {
    edit(stepLabel(element, key), () => {
      setSetting(key, (check ? element.checked : element.value) as never);
      after?.();
    }, { origin: controlsOrigin, ...typed });
  });
  addRefresher(() => showValue(element, getSetting(key)));
}
