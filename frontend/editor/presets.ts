// The preset tables and the element toggles, in menu order.
import type { SettingKey } from './editorState';

export interface SizePreset {
  label: string;
  size: readonly [number, number] | null;
}

export const resolutionPresets: readonly SizePreset[] = [
  { label: 'HD 1920×1080', size: [1920, 1080] },
  { label: 'UHD 3840×2160', size: [3840, 2160] },
  { label: 'HD 1280×720', size: [1280, 720] },
  { label: 'QHD 2560×1440', size: [2560, 1440] },
  { label: 'DCI 4K 4096×2160', size: [4096, 2160] },
  { label: 'Portrait 1080×1920', size: [1080, 1920] },
  { label: 'Square 1080×1080', size: [1080, 1080] },
  { label: 'Custom', size: null },
];

export const outputPresets: readonly SizePreset[] = [
  ...resolutionPresets.filter((p) => p.size),
  { label: 'Dual HD 3840×1080', size: [3840, 1080] },
  { label: 'Triple HD 5760×1080', size: [5760, 1080] },
  { label: 'Dual UHD 7680×2160', size: [7680, 2160] },
  { label: 'Custom', size: null },
];

/** Index of the first sized preset of that size, else of "Custom" (the last row). */
export function presetIndexFor(presets: readonly SizePreset[], width: unknown, height: unknown): number {
  const found = presets.findIndex((p) => p.size !== null && p.size[0] === Number(width) && p.size[1] === Number(height));
  return found >= 0 ? found : presets.length - 1;
}

/** The label of the first preset of that size, otherwise "Custom". */
export function presetLabelFor(presets: readonly SizePreset[], width: unknown, height: unknown): string {
  return presets[presetIndexFor(presets, width, height)]?.label ?? 'Custom';
}

/** The size a preset choice sets, or none for "Custom" (and unknown labels). */
export function presetSizeOf(presets: readonly SizePreset[], label: string): readonly [number, number] | null {
  return presets.find((p) => p.label === label)?.size ?? null;
}

export interface ElementToggle {
  key: SettingKey & `${'show' | 'sync'}${string}`;
  label: string;
  /** Drawn only on the standard pattern: disabled (value kept) on the others. */
  standardOnly: boolean;
}

export const elementToggles: readonly ElementToggle[] = [
  { key: 'showGrid', label: 'Grid', standardOnly: true },
  { key: 'showCircles', label: 'Circles & crosshair', standardOnly: true },
  { key: 'showColorBars', label: 'Colour bars', standardOnly: true },
  { key: 'showRamp', label: 'Greyscale ramp', standardOnly: true },
  { key: 'showCounter', label: 'Counter & dials', standardOnly: false },
  { key: 'showMotion', label: 'Motion bar', standardOnly: false },
  { key: 'showBorder', label: 'Border & edge marks', standardOnly: false },
  { key: 'showInfo', label: 'Info text', standardOnly: false },
  { key: 'showTimecode', label: 'Timecode', standardOnly: false },
  { key: 'showFrameCode', label: 'Frame code', standardOnly: false },
  { key: 'showSafe', label: 'Safe areas (93% / 90%)', standardOnly: false },
  { key: 'showPixelCheck', label: 'Pixel-map patches', standardOnly: false },
  { key: 'showLevels', label: 'Black / white level patches', standardOnly: false },
  { key: 'showFocusStars', label: 'Focus stars (corners)', standardOnly: false },
  { key: 'syncFlash', label: 'Sync flash + beep', standardOnly: false },
];
