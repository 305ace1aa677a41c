// What the lists need from the editor. The editor's state module provides one
// object of this shape; the lists keep no copy of editor state of their own.
import type { CardSettings } from '../../render';
import type { EditOptions, OutputRecord, State } from '../../project';
import type { SizePreset } from '../presets';

/** The selection variables, read and written in place. */
export interface ListVars {
  selectedOverlayId: number | null;
  selectedSurfaceId: number | null;
  selectedOutputId: number | null;
}

export interface ListsEditor {
  readonly state: State;
  readonly vars: ListVars;
  activeOutput(): OutputRecord | null | undefined;
  /** The card whose overlays are edited: the edited surface's card or the state itself. */
  editedCard(): CardSettings;
  openOutput(id: number): void;
  /** "✎ Edit card": makes the surface the one whose card is edited, then updates the view (no save). */
  editSurface(id: number): void;
  /** Changes the open project as one committed edit (one step of history). */
  edit(label: string, apply: () => void, options?: EditOptions): void;
  /** Makes an element's inputs one step until its value is committed; pass the result with each edit. */
  typedStep(element: HTMLElement, key: string): { merge: string };
  /** Saves an output file and shows its message in the side panel's status line. */
  saveOutputFile(output: OutputRecord): void;
  /** The output preset table, in menu order, "Custom" (no size) last. */
  readonly outputPresets: readonly SizePreset[];
}

/** Marks the row of `id` selected and every other row not, without rebuilding the list. */
export function markSelected(rows: ReadonlyMap<number, HTMLElement>, id: number | null): void {
  for (const [rowId, row] of rows) row.classList.toggle('selected', rowId === id);
}
