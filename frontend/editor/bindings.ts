// The two kinds of control binding and the refreshers they register.
import { save } from '../project';
import { control } from './dom';
import { getSetting, setSetting, type SettingKey } from './editorState';
import { commitNumber } from './numbers';

type Refresher = () => void;

const refreshers: Refresher[] = [];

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

export interface NumberOptions {
  min?: number;
  max?: number;
  after?: () => void;
}

/**
 * A numeric setting, applied when the value is committed (change): the
 * typed number, the minimum for 0 or no number, rounded and clamped; written
 * back into the control, stored, followed up, saved.
 */
export function bindNumber(id: string, key: SettingKey, options: NumberOptions = {}): void {
  const element = control(id);
  const { min = 1, max = 16384, after } = options;
  element.addEventListener('change', () => {
    const value = commitNumber(element.value, min, max);
    element.value = String(value);
    setSetting(key, value as never);
    after?.();
    save();
  });
  addRefresher(() => showValue(element, getSetting(key)));
}

/**
 * A plain setting, applied on every input event: a check box stores its tick,
 * any other control its text exactly; followed up, saved.
 */
export function bindInput(id: string, key: SettingKey, after?: () => void): void {
  const element = control(id);
  element.addEventListener('input', () => {
    const isCheck = element instanceof HTMLInputElement && element.type === 'checkbox';
    setSetting(key, (isCheck ? element.checked : element.value) as never);
    after?.();
    save();
  });
  addRefresher(() => showValue(element, getSetting(key)));
}
