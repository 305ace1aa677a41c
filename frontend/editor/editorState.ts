// The editor's own variables and the accessors every control reads and
// writes through. The one home of editor state: other modules import it and
// keep no copy of their own.
import type { Card, Hitbox } from '../render';
import {
  deriveSurfaceCard, projectTimingKeys, state,
  type OutputRecord, type SurfaceRecord, type State,
} from '../project';

export type EditorMode = 'card' | 'map' | 'project';

/** A setting a control can stand for: a field of the card record. */
export type SettingKey = keyof Card;

type Id = number | null;

/** Held by the editor, never stored. */
export const editor = {
  activeOutputId: null as Id,
  editingSurfaceId: null as Id,
  selectedSurfaceId: null as Id,
  selectedOutputId: null as Id,
  selectedOverlayId: null as Id,
  playing: true,
  playhead: 0,
};

/** The preview's hit boxes of its last drawing; filled in place by the preview. */
export const elementHitboxes: Hitbox[] = [];

/** Ids are compared as stored values; a hand-edited "3" still matches 3. */
function sameId(a: unknown, b: Id): boolean {
  return b !== null && (a === b || Number(a) === b);
}

export function activeOutput(): OutputRecord | undefined {
  if (editor.activeOutputId === null) return undefined;
  return state.project.outputs.find((o) => sameId(o.id, editor.activeOutputId));
}

export function editingSurface(): SurfaceRecord | undefined {
  const output = activeOutput();
  if (!output || editor.editingSurfaceId === null) return undefined;
  return output.screens.find((s) => sameId(s.id, editor.editingSurfaceId));
}

/** The mode for a stored tab and what is open: see the table in `currentMode`. */
export function modeFor(tab: unknown, outputOpen: boolean, surfaceEdited: boolean): EditorMode {
  if (tab !== 'project') return 'card';
  if (!outputOpen) return 'project';
  return surfaceEdited ? 'card' : 'map';
}

/**
 * "card" for the standalone card (Card tab) or a surface's card being edited,
 * "map" inside an open output, "project" on the project overview.
 */
export function currentMode(): EditorMode {
  return modeFor(state.mode, activeOutput() !== undefined, editingSurface() !== undefined);
}

/** The card record edits land on: the edited surface's card, else the state's top level. */
export function editedCard(): State | SurfaceRecord['card'] {
  return editingSurface()?.card ?? state;
}

/** The card as drawn and exported: the surface's effective card, else the state itself. */
export function resolveActiveCard(): Card {
  const surface = editingSurface();
  return surface ? deriveSurfaceCard(state, surface) : state;
}

function isTimingKey(key: SettingKey): boolean {
  return (projectTimingKeys as readonly string[]).includes(key);
}

/**
 * The single read route of bound controls: project timing from the state,
 * else the edited surface (its `w`/`h` for width/height), else the standalone card.
 */
export function getSetting<K extends SettingKey>(key: K): Card[K] {
  if (isTimingKey(key)) return state[key];
  const surface = editingSurface();
  if (surface) {
    if (key === 'width') return surface.w as Card[K];
    if (key === 'height') return surface.h as Card[K];
    return (surface.card as unknown as Card)[key];
  }
  return state[key];
}

/** The single write route; mirrors `getSetting`. */
export function setSetting<K extends SettingKey>(key: K, value: Card[K]): void {
  const top = state as Card;
  if (isTimingKey(key)) {
    top[key] = value;
    return;
  }
  const surface = editingSurface();
  if (surface) {
    if (key === 'width') surface.w = value as number;
    else if (key === 'height') surface.h = value as number;
    else (surface.card as unknown as Card)[key] = value;
    return;
  }
  top[key] = value;
}

type ViewListener = () => void;
const viewListeners = new Set<ViewListener>();

/** Hears every `updateView` (the lists rebuild for the mode); returns the unsubscribe. */
export function onViewUpdate(listener: ViewListener): () => void {
  viewListeners.add(listener);
  return () => { viewListeners.delete(listener); };
}

/** Tells the view listeners that the mode, what is open or what is selected was applied anew. */
export function viewUpdated(): void {
  for (const listener of [...viewListeners]) listener();
}

/** Forgets every selection and what is open (a state was loaded). */
export function clearSelection(): void {
  editor.activeOutputId = null;
  editor.editingSurfaceId = null;
  editor.selectedSurfaceId = null;
  editor.selectedOutputId = null;
  editor.selectedOverlayId = null;
}
