// The JSON files: one wrapper around three kinds (project, output, card),
// their suggested names and the status texts of saving them.
import type { Card } from '../../render';
import { deriveSurfaceCard, type OutputRecord, type ScreenRecord } from '../record';
import { stripTransient } from '../serialize';
import { state } from '../state';
import { findEntry, loadHub, readProject } from './hub';

/** How a finished file reaches the user, and the sanitiser for names built from labels. */
export interface FileHandOff {
  /** Hands the file over (a save dialog or a download); returns at once. */
  saveBlob(blob: Blob, fileName: string): void;
  safeFileName(text: string): string;
}

export type FileKind = 'project' | 'output' | 'card';

export interface FileWrapper {
  app: 'barsmith';
  kind: FileKind;
  version: 1;
  data: unknown;
}

export const fileApp = 'barsmith';
export const fileVersion = 1;
/** What the import picker accepts. */
export const importAccept = '.json,application/json';

/**
 * The fields of a card file's `data`, in order: the card settings in the
 * order of the card defaults, then the card's size. Never timing, never
 * anything of the project.
 */
export const cardFileFields = [
  'pattern', 'panelW', 'panelH', 'panelsX', 'panelsY', 'panelColorA', 'panelColorB',
  'animation', 'animAngle', 'bg', 'bgColor', 'fgColor', 'accentColor', 'gridSize', 'infoSize',
  'showGrid', 'showCircles', 'showColorBars', 'showRamp', 'showCounter', 'showMotion',
  'showBorder', 'showInfo', 'showSafe', 'showPixelCheck', 'showLevels', 'showFocusStars',
  'syncFlash', 'showTimecode', 'title', 'overlays', 'layout', 'width', 'height',
] as const;

/** A card file's `data` taken from an active card, in the card file's field order. */
export function cardFileData(card: Card): Record<string, unknown> {
  const source = card as unknown as Record<string, unknown>;
  const data: Record<string, unknown> = {};
  for (const key of cardFileFields) data[key] = source[key];
  return data;
}

/** The file's text: the wrapper with two-space indentation, transient keys dropped. */
export function fileText(kind: FileKind, record: unknown): string {
  const wrapper: FileWrapper = { app: fileApp, kind, version: fileVersion, data: record };
  return JSON.stringify(wrapper, stripTransient, 2);
}

/** Builds the wrapper and hands it to the user under the suggested name; returns at once. */
export function saveJsonFile(handOff: FileHandOff, kind: FileKind, record: unknown, fileName: string): void {
  const blob = new Blob([fileText(kind, record)], { type: 'application/json' });
  handOff.saveBlob(blob, fileName);
}

/** The side panel's "Save project": the live state. Returns the status text. */
export function saveProjectFile(handOff: FileHandOff): string {
  saveJsonFile(handOff, 'project', state, 'barsmith-project.json');
  return 'Project saved.';
}

/** The side panel's "Save card" (card mode): the active card, named after the edited surface. Returns the status text. */
export function saveCardFile(handOff: FileHandOff, surface: ScreenRecord | null): string {
  const card = surface ? deriveSurfaceCard(state, surface) : state;
  const suffix = surface ? handOff.safeFileName(surface.label) : 'design';
  saveJsonFile(handOff, 'card', cardFileData(card), `barsmith-card_${suffix}.json`);
  return 'Card design saved.';
}

/** "Save" in a row of the outputs list. Returns the status text. */
export function saveOutputFile(handOff: FileHandOff, output: OutputRecord): string {
  saveJsonFile(handOff, 'output', output, `barsmith-output_${handOff.safeFileName(output.name)}.json`);
  return `Output "${output.name}" saved.`;
}

/**
 * "Save" in a splash row: the record as stored (an empty record when it is
 * missing, which imports as the defaults), named after the project. No message.
 */
export function saveStoredProjectFile(handOff: FileHandOff, id: string): void {
  const name = findEntry(loadHub(), id)?.name ?? '';
  saveJsonFile(handOff, 'project', readProject(id) ?? {}, `barsmith-${handOff.safeFileName(name)}.json`);
}
