// Builds the splash and the three lists over what the editor hands them, and
// keeps them following the record: a visible list rebuilds after an edit
// made elsewhere, after a step of history and whenever the view is applied.
import type { Change, SurfaceRecord } from '../../project';
import type { EditorMode } from '../editorState';
import { addLogoOverlay, addTextOverlay, type AddOverlayDeps } from './addOverlay';
import { makeOutputList, outputsOrigin } from './outputs';
import { makeSplashList, type SplashElements, type SplashStorage } from './splash';
import { makeSurfaceList, surfacesOrigin } from './surfaces';
import { makeOverlayList, overlaysOrigin } from './overlays';
import type { ListsEditor } from './types';

export interface ListsWiring {
  editor: ListsEditor;
  elements: { splash: SplashElements; outputs: HTMLElement; surfaces: HTMLElement; overlays: HTMLElement };
  splash: SplashStorage;
  /** The editor's mode now: only the list it shows is kept up to date. */
  currentMode(): EditorMode;
  /** Every change of the open project. */
  subscribe(listener: (change: Change) => void): void;
  /** Every application of the view (mode, what is open, what is selected). */
  onViewUpdate(listener: () => void): void;
  /** The origin of the side panel's own controls (they change no list). */
  controlsOrigin: unknown;
}

export interface Lists {
  renderSplashList(): void;
  renderOutputList(): void;
  renderSurfaceList(): void;
  renderOverlayList(): void;
  syncSurfaceFields(surface: SurfaceRecord): void;
  addTextOverlay(): void;
  addLogoOverlay(file: File): void;
}

/** What keeps the list of the current mode following the record. */
export interface ListFollowing {
  currentMode(): EditorMode;
  subscribe(listener: (change: Change) => void): void;
  controlsOrigin: unknown;
  renderOutputList(): void;
  renderSurfaceList(): void;
  renderOverlayList(): void;
  /** The open output's surfaces whose fields follow a drag. */
  draggedSurfaces(): readonly SurfaceRecord[];
  syncSurfaceFields(surface: SurfaceRecord): void;
}

/**
 * The list the mode shows rebuilds after an edit made anywhere but in itself
 * or the side panel's controls (a drag, a button, an import); a drag step
 * only updates the surfaces' fields in place.
 */
export function followEdits(f: ListFollowing): { renderShown(): void } {
  const byMode = {
    project: { render: () => f.renderOutputList(), origin: outputsOrigin },
    map: { render: () => f.renderSurfaceList(), origin: surfacesOrigin },
    card: { render: () => f.renderOverlayList(), origin: overlaysOrigin },
  } as const;
  const shown = () => byMode[f.currentMode()];
  f.subscribe((change) => {
    if (change.kind === 'draft') {
      if (f.currentMode() === 'map') f.draggedSurfaces().forEach((surface) => f.syncSurfaceFields(surface));
      return;
    }
    if (change.kind !== 'edit' || change.replaced) return;
    const list = shown();
    if (change.origin !== list.origin && change.origin !== f.controlsOrigin) list.render();
  });
  return { renderShown: () => shown().render() };
}

export function wireLists(w: ListsWiring): Lists {
  const renderSplashList = makeSplashList(w.elements.splash, w.splash);
  const renderOutputList = makeOutputList(w.elements.outputs, w.editor);
  const surfaces = makeSurfaceList(w.elements.surfaces, w.editor);
  const renderOverlayList = makeOverlayList(w.elements.overlays, w.editor);
  const following = followEdits({
    currentMode: w.currentMode,
    subscribe: w.subscribe,
    controlsOrigin: w.controlsOrigin,
    renderOutputList,
    renderSurfaceList: surfaces.renderSurfaceList,
    renderOverlayList,
    draggedSurfaces: () => w.editor.activeOutput()?.screens ?? [],
    syncSurfaceFields: surfaces.syncSurfaceFields,
  });
  w.onViewUpdate(following.renderShown);

  const overlayDeps: AddOverlayDeps = { editor: w.editor, renderOverlayList };
  return {
    renderSplashList,
    renderOutputList,
    renderSurfaceList: surfaces.renderSurfaceList,
    renderOverlayList,
    syncSurfaceFields: surfaces.syncSurfaceFields,
    addTextOverlay: () => { addTextOverlay(overlayDeps); },
    addLogoOverlay: (file) => { void addLogoOverlay(overlayDeps, file); },
  };
}
