// Applying the mode to the editor: panels, tabs, the edit banner, and the
// navigation between the standalone card, the project, a map and a surface's card.
import { commit, edit, showSplash, state } from '../project';
import { controlsOrigin, runRefreshers } from './bindings';
import { syncResolutionPreset, updatePatternControls } from './cardPanels';
import { ui } from './dom';
import { activeOutput, currentMode, editingSurface, editor, viewUpdated } from './editorState';
import { syncOutputPreset } from './outputPanel';
import { rememberWhereWeAre } from './sessionMemory';

/** Copies every setting into its control. */
export function refreshControls(): void {
  runRefreshers();
  syncResolutionPreset();
  syncOutputPreset();
  updatePatternControls();
  // The LED grid may have resized the standalone card: stored, but not a step of its own.
  commit('', { tracked: false, origin: controlsOrigin });
}

function showBanner(): void {
  const { editBanner, bannerText } = ui();
  const output = activeOutput();
  editBanner.hidden = !(state.mode === 'project' && output);
  if (!output) return;
  const surface = editingSurface();
  bannerText.textContent = surface ? `${output.name} · editing ${surface.label}` : output.name;
}

/**
 * Applies the current mode to the whole editor; the lists rebuild as view
 * listeners. The overlay selection is cleared unless `selectOverlay` names
 * the overlay a step of history brought back.
 */
export function updateView(selectOverlay: number | null = null): void {
  const mode = currentMode();
  for (const element of ui().modeMarked) element.hidden = element.dataset.mode !== mode;
  ui().tabCard.classList.toggle('active', state.mode === 'card');
  ui().tabProject.classList.toggle('active', state.mode === 'project');
  showBanner();
  editor.selectedOverlayId = selectOverlay;
  refreshControls();
  viewUpdated();
  rememberWhereWeAre();
}

/** Opens an output's map (outputs list "▶ Open", a double press on the canvas). */
export function openOutput(id: number): void {
  editor.activeOutputId = id;
  editor.selectedSurfaceId = null;
  updateView();
}

/** "✎ Edit card" of a surfaces row: that surface's card in card mode. Not saved. */
export function editSurfaceCard(id: number): void {
  editor.editingSurfaceId = id;
  updateView();
}

/** The stored tab: written with the project but not a step of history. */
export function setTab(mode: 'card' | 'project'): void {
  edit('', () => { state.mode = mode; }, { tracked: false });
}

function showTab(mode: 'card' | 'project'): void {
  setTab(mode);
  editor.editingSurfaceId = null;
  editor.activeOutputId = null;
  updateView();
}

/** "◀ Back": from a surface's card to its map, from a map to the project. Not saved. */
export function goBack(): void {
  if (editingSurface()) {
    editor.editingSurfaceId = null;
  } else {
    editor.editingSurfaceId = null;
    editor.activeOutputId = null;
    editor.selectedSurfaceId = null;
  }
  updateView();
}

export function bindTabs(): void {
  const { tabCard, tabProject, backButton } = ui();
  tabCard.addEventListener('click', () => showTab('card'));
  tabProject.addEventListener('click', () => showTab('project'));
  backButton.addEventListener('click', goBack);
}

/** "⏏": back to the projects splash. */
export function bindEject(): void {
  ui().tabSplash.addEventListener('click', () => showSplash());
}
