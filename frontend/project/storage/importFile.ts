// Import of a picked JSON file: recognised by its wrapper alone, applied by
// its kind, reported with one message.
import { cardDefaults } from '../../render';
import { edit } from '../changes';
import { decodeOverlayImages } from '../images';
import { completeCard, normalizeState, ProjectFormatError } from '../normalize';
import { importOutput } from '../outputs';
import { num, type SurfaceRecord } from '../record';
import { isRecord } from '../serialize';
import { replaceState, state } from '../state';
import { isWritable } from './hub';
import { createProject, currentProjectId, save } from './session';

/** Which status line a message goes to: the side panel's file status or the splash's. */
export type StatusLine = 'panel' | 'splash';

/** What an import needs to know of the editor at the moment of the pick. */
export interface ImportContext {
  /** A card is open for editing (the standalone card, or a surface's). */
  cardOpen: boolean;
  /** The project overview shows (an imported output is then in sight). */
  projectShown: boolean;
  /** The surface whose card is open, or null. */
  editingSurface: SurfaceRecord | null;
  /** Asks a yes/no question; inside the desktop host the answer comes later. */
  confirm(question: string): Promise<boolean>;
}

/** An import's one message and the line it belongs to. */
export interface ImportReport {
  line: StatusLine;
  message: string;
}

/** What the importer needs of a picked file. */
export interface PickedFile {
  readonly name: string;
  text(): Promise<string>;
}

export const importMessages = {
  notBarsmith: 'Not a Barsmith file.',
  openProjectFirst: 'Open a project first — output and card files import into a project.',
  projectImported: 'Project imported.',
  replaceQuestion: 'Replace the current project with the imported one?',
  openCardFirst: 'Open a card (Card tab, or ✎ on a surface) to import a card design.',
  cardImported: 'Card design imported.',
  unreadable: 'Could not read that file.',
} as const;

/** The largest raster side the editor accepts for a card. */
const maxSide = 16384;

/** A new project's name from its file name: without ".json" (any case) and a leading "barsmith-". */
export function projectNameFromFile(fileName: string): string {
  let name = fileName.replace(/\.json$/i, '');
  if (name.startsWith('barsmith-')) name = name.slice('barsmith-'.length);
  return name === '' ? 'Imported' : name;
}

function outputImportedText(name: unknown, projectShown: boolean): string {
  const where = projectShown ? '' : ' — see the Project page';
  return `Output "${String(name)}" imported${where}.`;
}

/** A side read from a file as the editor would take it: a whole number in 1…16384, or null. */
function side(value: unknown): number | null {
  const n = num(value, NaN);
  if (Number.isNaN(n) || n === 0) return null;
  return Math.min(maxSide, Math.max(1, Math.round(n)));
}

/**
 * Lays the card fields of the file over the edited card; fields the file
 * lacks stay. The overlays and layout pass the same checks as a stored card.
 * The standalone card also takes the file's size; a surface keeps its
 * rectangle.
 */
function importCard(data: Record<string, unknown>, surface: SurfaceRecord | null): void {
  const target = (surface ? surface.card : state) as unknown as Record<string, unknown>;
  const present: Record<string, unknown> = {};
  for (const key of Object.keys(cardDefaults)) {
    if (Object.hasOwn(data, key)) present[key] = data[key];
  }
  const checked = completeCard(present) as unknown as Record<string, unknown>;
  for (const key of Object.keys(present)) target[key] = checked[key];
  if (!surface) {
    const width = side(data.width);
    const height = side(data.height);
    if (width !== null) {
      state.width = width;
      if (height !== null) state.height = height;
    }
  }
  void decodeOverlayImages(target.overlays as typeof state.overlays);
}

/** Applies a parsed file; returns the message to show, or null when the user declined. */
async function apply(parsed: unknown, fileName: string, context: ImportContext): Promise<string | null> {
  if (!isRecord(parsed) || parsed.app !== 'barsmith' || !parsed.data) return importMessages.notBarsmith;
  const { kind, data } = parsed;
  // Content that could never be stored again is refused before it is applied.
  if (!isWritable(data)) throw new ProjectFormatError('the file is nested too deeply to be stored');
  const openId = currentProjectId();
  if (openId === null && kind !== 'project') return importMessages.openProjectFirst;

  switch (kind) {
    case 'project':
      if (openId === null) {
        createProject(projectNameFromFile(fileName), data);
        return importMessages.projectImported;
      }
    {
      if (!(await context.confirm(importMessages.replaceQuestion))) return null;
      // The project may have been closed while the question was open.
      if (currentProjectId() !== openId) return null;
      // Normalised before the live record is touched: a file that cannot load changes nothing.
      const next = normalizeState(data);
      edit('import project', () => replaceState(next), { replaced: true });
      return importMessages.projectImported;
    }
    case 'output': {
      let name: unknown;
      edit('import output', () => { name = importOutput(state, data).name; });
      return outputImportedText(name, context.projectShown);
    }
    case 'card': {
      if (!context.cardOpen) return importMessages.openCardFirst;
      if (!isRecord(data)) throw new TypeError('card data is not a record');
      const surface = context.editingSurface;
      edit('import card', () => importCard(data, surface));
      return importMessages.cardImported;
    }
    default:
      save();
      return `Unknown file kind "${String(kind)}".`;
  }
}

/**
 * Reads a picked file and applies it by kind, writing one message into the
 * status line (the side panel's while a project is open, otherwise the
 * splash's). A project file picked with no project open becomes a new
 * project; if its content cannot be loaded, no project is left behind.
 * Declining the replace question changes nothing and shows nothing.
 */
export async function importFile(file: PickedFile, context: ImportContext, line?: StatusLine): Promise<ImportReport | null> {
  const status: StatusLine = line ?? (currentProjectId() === null ? 'splash' : 'panel');
  let message: string | null;
  try {
    const parsed = JSON.parse(await file.text()) as unknown;
    message = await apply(parsed, file.name, context);
  } catch {
    message = importMessages.unreadable;
  }
  return message === null ? null : { line: status, message };
}

/** What the importer needs of the file picker: its files and a value that can be cleared. */
export interface FilePicker {
  readonly files: ArrayLike<PickedFile> | null;
  value: string;
}

/**
 * Takes the picked file and resets the picker at once, so picking the same
 * file again fires again. Resolves when the import has finished.
 */
export function importFromPicker(picker: FilePicker, context: ImportContext, line?: StatusLine): Promise<ImportReport | null> {
  const file = picker.files && picker.files.length > 0 ? picker.files[0] : undefined;
  picker.value = '';
  return file ? importFile(file, context, line) : Promise.resolve(null);
}
