// Applying the mode to the editor: panels, tabs, the edit banner, and the
// navigation between the standalone card, the project, a map and a surface's card.
import { save, showSplash, state } from '../project';
import { runRefreshers } from './bindings';
import { syncResolutionPreset, updatePatternControls } from './cardPanels';
import { ui } from './dom';
import { activeOutput, currentMode, editingScreen, editor } from './editorState';
import { syncOutputPreset } from './outputPanel';
import { seams } from './seams';
import { rememberWhereWeAre } from './sessionMemory';

/** Copies every setting into its control and rebuilds the overlay list. */
export function refreshControls(): void {
  runRefreshers();
  syncResolutionPreset();
  syncOutputPreset();
  updatePatternControls();
  seams.renderOverlayList();
}

function showBanner(): void {
  const { editBanner, bannerText } = ui();
  const output = activeOutput();
  editBanner.hidden = !(state.mode === 'project' && output);
  if (!output) return;
  const screen = editingScreen();
  bannerText.textContent = screen ? `${output.name} · editing ${screen.label}` : output.name;
}

/** Applies the current mode to the whole editor. */
export function updateView(): void {
  const mode = currentMode();
  for (const element of ui().modeMarked) element.hidden = element.dataset.mode !== mode;
  ui().tabCard.classList.toggle('active', state.mode === 'card');
  ui().tabProject.classList.toggle('active', state.mode === 'project');
  showBanner();
  editor.selectedOverlayId = null;
  refreshControls();
  if (mode === 'map') seams.renderScreenList();
  else if (mode === 'project') seams.renderOutputList();
  rememberWhereWeAre();
}

/** Opens an output's map (outputs list "▶ Open", a double press on the canvas). */
export function openOutput(id: number): void {
  editor.activeOutputId = id;
  editor.selectedScreenId = null;
  updateView();
  save();
}

/** "✎ Edit card" of a surfaces row: that surface's card in card mode. Not saved. */
export function editScreenCard(id: number): void {
  editor.editingScreenId = id;
  updateView();
}

function showTab(mode: 'card' | 'project'): void {
  state.mode = mode;
  editor.editingScreenId = null;
  editor.activeOutputId = null;
  updateView();
  save();
}

/** "◀ Back": from a surface's card to its map, from a map to the project. Not saved. */
export function goBack(): void {
  if (editingScreen()) {
    editor.editingScreenId = null;
  } else {
    editor.editingScreenId = null;
    editor.activeOutputId = null;
    editor.selectedScreenId = null;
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
