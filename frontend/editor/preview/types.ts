// What the preview needs from the editor. The editor hands one object of
// this shape to `initPreview`; the preview keeps no copy of editor state of
// its own.
import type { Card, CardSettings } from '../../render';
import type { EditOptions, MapHitbox, OutputRecord, State } from '../../project';
import type { EditorMode } from '../editorState';

export type { EditorMode };

/**
 * The editor variables the preview reads and writes, as mutable fields. The
 * editor may pass its own variables record, or an object of getters and
 * setters over its module variables.
 */
export interface PreviewVars {
  playing: boolean;
  /** Seconds, 0 ≤ playhead < duration. */
  playhead: number;
  selectedOverlayId: number | null;
  selectedSurfaceId: number | null;
  selectedOutputId: number | null;
  activeOutputId: number | null;
  editingSurfaceId: number | null;
}

export interface PreviewEditor {
  /** The live state record (the same object for the whole run). */
  readonly state: State;
  readonly vars: PreviewVars;
  currentMode(): EditorMode;
  activeOutput(): OutputRecord | null | undefined;
  /** The card whose overlays and layout are edited: the edited surface's card or the state itself. */
  editedCard(): CardSettings;
  /** The card the card-mode preview draws (a surface's derived card or the state itself). */
  resolveActiveCard(): Card;
  getSetting(key: string): unknown;
  /** True while a project is open. */
  projectOpen(): boolean;
  /** True while an export runs: the preview stands still, keeps its picture and does not beep. */
  exporting(): boolean;
  openOutput(id: number): void;
  /** A change of the record as one committed edit (a deleted overlay). */
  edit(label: string, apply: () => void, options?: EditOptions): void;
  /** A drag step: the record changed, the commit comes at release. */
  draft(): void;
  /** Commits what a drag changed as one edit; nothing when it changed nothing. */
  commit(label: string, options?: EditOptions): void;
  /** Moves on whenever the record changed (drafts included) or a picture was decoded: the paused preview redraws then. */
  drawingVersion(): string;
  /** The lists mark a new selection. */
  renderOverlayList(): void;
  renderSurfaceList(): void;
  renderOutputList(): void;
}

/** The hit boxes of the last preview drawing: card elements or map and canvas boxes. */
export type PreviewHitbox = MapHitbox;
