// File names and status texts of the exports. Every user text in a name goes
// through the file-name sanitiser, passed in as `safe`.
import { rateLabel } from '../../render/index';

export type Sanitiser = (text: string) => string;

/** "25fps_10s.mp4", "29.97fps_10s.mp4": the project's frame rate and loop length. */
export function clipSuffix(timing: { fps: number; duration: number }): string {
  return `${rateLabel(timing.fps)}fps_${timing.duration}s.mp4`;
}

const size = (width: number, height: number) => `${width}x${height}`;

/** The optional "<label>_" part of a card's names when a surface's card is being edited. */
function labelPart(safe: Sanitiser, label: string | null | undefined): string {
  return label === null || label === undefined ? '' : `${safe(label)}_`;
}

/** The card's still; `label` is that of the surface being edited, or null for the standalone card. */
export function cardPngName(safe: Sanitiser, label: string | null, width: number, height: number): string {
  return `barsmith_${labelPart(safe, label)}${size(width, height)}.png`;
}

export function cardMp4Name(safe: Sanitiser, label: string | null, width: number, height: number, timing: { fps: number; duration: number }): string {
  return `barsmith_${labelPart(safe, label)}${size(width, height)}_${clipSuffix(timing)}`;
}

/** The output part of a map's names: an empty name reads "output". */
function outputPart(safe: Sanitiser, name: string | null | undefined): string {
  return safe(name ? name : 'output');
}

export function mapPngName(safe: Sanitiser, outputName: string, width: number, height: number): string {
  return `outputmap_${outputPart(safe, outputName)}_${size(width, height)}.png`;
}

export function mapMp4Name(safe: Sanitiser, outputName: string, width: number, height: number, timing: { fps: number; duration: number }): string {
  return `outputmap_${outputPart(safe, outputName)}_${size(width, height)}_${clipSuffix(timing)}`;
}

export function projectPngName(width: number, height: number): string {
  return `project_${size(width, height)}.png`;
}

export function projectMp4Name(width: number, height: number, timing: { fps: number; duration: number }): string {
  return `project_${size(width, height)}_${clipSuffix(timing)}`;
}

export const zipName = 'barsmiths.zip';

/** A file's size in megabytes with one decimal: "3.2". */
export function megabytes(bytes: number): string {
  return (bytes / 1_000_000).toFixed(1);
}

export function plural(count: number): string {
  return count > 1 ? 's' : '';
}

/**
 * Where the AAC encoder's priming could not be measured the beep track
 * starts with it, so every beep comes that much after its flash frame.
 */
const beepTrackTail = ' with beep track.';
const unalignedBeepTrackTail = ' with beep track — encoder delay not measured: beeps may start after their flash frames.';

type ClipAudio = { audio: boolean; audioDelayUnknown?: boolean };

function beepTail(result: ClipAudio): string {
  return result.audioDelayUnknown ? unalignedBeepTrackTail : beepTrackTail;
}

/** How a card clip's status ends: it says when a wanted beep could not be encoded. */
export function cardClipTail(result: ClipAudio & { audioSkipped: boolean }): string {
  if (result.audio) return beepTail(result);
  if (result.audioSkipped) return ' — no audio (AAC encode unsupported here).';
  return '.';
}

/** How a map or project clip's status ends: silent about a skipped beep. */
export function mapClipTail(result: ClipAudio): string {
  return result.audio ? beepTail(result) : '.';
}

/** What a still's status says it was, before " as <name>." or the full stop. */
export const stillsSaved = {
  png: 'PNG saved',
  mapPng: 'Map PNG saved',
  projectPng: 'Project PNG saved',
} as const;

export const statusTexts = {
  encoding: 'Encoding…',
  encodingMap: 'Encoding map…',
  encodingProject: 'Encoding project…',
  zipping: 'Zipping…',
  noTicked: 'No surfaces ticked.',
  noSurfaces: 'No surfaces in this project.',
} as const;

export function encodingOf(index: number, count: number, name: string): string {
  return `Encoding ${index + 1}/${count}: ${name}…`;
}

/** " as <name>" once the host has written the file under that name; nothing for a download. */
const asName = (name?: string) => (name ? ` as ${name}` : '');

export function mp4Saved(bytes: number, tail: string, name?: string): string {
  return `MP4 saved (${megabytes(bytes)} MB)${asName(name)}${tail}`;
}

export function mapMp4Saved(bytes: number, tail: string, name?: string): string {
  return `Map MP4 saved (${megabytes(bytes)} MB)${asName(name)}${tail}`;
}

export function projectMp4Saved(bytes: number, tail: string, name?: string): string {
  return `Project MP4 saved (${megabytes(bytes)} MB)${asName(name)}${tail}`;
}

/** "3 output PNGs saved.", "1 card MP4 saved." */
export function filesSaved(count: number, what: string): string {
  return `${count} ${what}${plural(count)} saved.`;
}

export function cardsZipped(count: number, bytes: number, name?: string): string {
  return `${count} clean card${plural(count)} zipped (${megabytes(bytes)} MB)${name ? ` and saved as ${name}` : ''}.`;
}

export const cancelledStatus = 'Export cancelled.';

export function failedStatus(error: unknown): string {
  const message = error instanceof Error ? error.message : String(error);
  return `Export failed: ${message}`;
}
