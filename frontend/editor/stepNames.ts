// The words a step of history is named with ("move S/L", "move counter").
import type { AnchorKey, Overlay } from '../render';

const elementNames: Record<AnchorKey, string> = {
  colorBars: 'colour bars',
  ramp: 'greyscale ramp',
  pixelL: 'left pixel patch',
  pixelR: 'right pixel patch',
  levelsL: 'left level patches',
  levelsR: 'right level patches',
  motion: 'motion bar',
  counter: 'counter',
  info: 'info text',
  timecode: 'timecode',
  title: 'title',
  frameCode: 'frame code',
};

/** A card element by its layout key. */
export function elementName(key: string): string {
  return elementNames[key as AnchorKey] ?? key;
}

/** An overlay: its text's first line in quotes (shortened), or the logo's name. */
export function overlayName(overlay: Overlay): string {
  if (overlay.type === 'image') return overlay.name || 'logo';
  const first = String(overlay.text ?? '').split('\n')[0]!.trim();
  if (!first) return 'text';
  return `"${first.length > 24 ? `${first.slice(0, 23)}…` : first}"`;
}
