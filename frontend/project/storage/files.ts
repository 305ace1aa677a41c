// The JSON files: one wrapper around three kinds (project, output, card),
// their suggested names and the status texts of saving them.
import type { Card } from '../../render';
import { outcomeText, savedAs, type SaveOutcome } from '../handOff';
import { deriveSurfaceCard, type OutputRecord, type SurfaceRecord } from '../record';
import { stripTransient } from '../serialize';
import { state } from '../state';
import { findEntry, loadHub, readProject } from './hub';

/** How a finished file reaches the user, and the sanitiser for names built from labels. */
export interface FileHandOff {
  /** Hands the file over (a save dialog or a download); resolves with what became of it. */
  saveBlob(blob: Blob, fileName: string): Promise<SaveOutcome>;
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
  // Added later: after every older field.
  'showFrameCode',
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

/**
 * Builds the wrapper (from the record as it is now) and hands it to the
 * user under the suggested name; resolves with what became of it.
 */
export function saveJsonFile(handOff: FileHandOff, kind: FileKind, record: unknown, fileName: string): Promise<SaveOutcome> {
  const blob = new Blob([fileText(kind, record)], { type: 'application/json' });
  return handOff.saveBlob(blob, fileName);
}

/**
 * Saves a file and, once the user has answered, gives the status text:
 * `what` and, when the host wrote it, its name ("Project saved as
 * barsmith-project.json."); or why nothing was saved.
 */
async function saveAndSay(handOff: FileHandOff, kind: FileKind, record: unknown, fileName: string, what: string): Promise<string> {
  const outcome = await saveJsonFile(handOff, kind, record, fileName);
  return outcomeText(outcome, fileName, savedAs(what));
}

/** The side panel's "Save project": the live state. Resolves with the status text. */
export function saveProjectFile(handOff: FileHandOff): Promise<string> {
  return saveAndSay(handOff, 'project', state, 'barsmith-project.json', 'Project saved');
}

/** The side panel's "Save card" (card mode): the active card, named after the edited surface. */
export function saveCardFile(handOff: FileHandOff, surface: SurfaceRecord | null): Promise<string> {
  const card = surface ? deriveSurfaceCard(state, surface) : state;
  const suffix = surface ? handOff.safeFileName(surface.label) : 'design';
  return saveAndSay(handOff, 'card', cardFileData(card), `barsmith-card_${suffix}.json`, 'Card design saved');
}

/** "Save" in a row of the outputs list. */
export function saveOutputFile(handOff: FileHandOff, output: OutputRecord): Promise<string> {
  return saveAndSay(handOff, 'output', output, `barsmith-output_${handOff.safeFileName(output.name)}.json`, `Output "${output.name}" saved`);
}

/**
 * "Save" in a splash row: the record as stored (an empty record when it is
 * missing, which imports as the defaults), named after the project. A
 * download says nothing (null); the host's answer is shown on the splash, so
 * that a cancelled or failed save is never mistaken for a saved one.
 */
export async function saveStoredProjectFile(handOff: FileHandOff, id: string): Promise<string | null> {
  const name = findEntry(loadHub(), id)?.name ?? '';
  const fileName = `barsmith-${handOff.safeFileName(name)}.json`;
  const outcome = await saveJsonFile(handOff, 'project', readProject(id) ?? {}, fileName);
  return outcome.kind === 'downloaded' ? null : outcomeText(outcome, fileName, savedAs('Project saved'));
}
