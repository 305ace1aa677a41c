// The editor's start-up, in its fixed order, and the plug-ins it is handed:
// the lists and the preview of its own, the exports and the NDI client.
import { hasHost } from '../host';
import {
  addOutput, addSurface, changeVersion, commit, createNewProject, deleteProject, draft, duplicateProject, edit,
  importFromPicker, isProjectOpen, loadHub, migrateLegacyState, openFailedText, openProject, pictureVersion,
  renameProject, saveCardFile, saveOutputFile, saveProjectFile, saveStoredProjectFile, state, subscribe,
  type FileHandOff, type ImportContext, type ImportReport,
} from '../project';
import { saveBlob, safeFileName } from '../export';
import { installAutomationHook, type HookExports } from './automation';
import { bindCardPanels } from './cardPanels';
import { controlsOrigin, typedStep } from './bindings';
import { ui } from './dom';
import {
  activeOutput, currentMode, editedCard, editingSurface, editor, elementHitboxes, getSetting, onViewUpdate,
  resolveActiveCard, type SettingKey,
} from './editorState';
import { followChanges } from './followChanges';
import { wireLists, type Lists } from './lists';
import { bindOutputPanel } from './outputPanel';
import { restorePanels } from './panelMemory';
import { outputPresets } from './presets';
import { initPreview, type PreviewHitbox } from './preview';
import { bindUndo } from './undoControls';
import { bindEject, bindTabs, editSurfaceCard, openOutput, updateView } from './view';
import { browserConfirm } from './confirm';
import { restoreAfterLoss, takeRecovery } from './recovery';

/** The exports, as the editor uses them. */
export interface ExportsPlugin extends HookExports {
  /** Installs the export buttons' handlers (start-up step 3). */
  bind(): void;
  /** True while an export runs: the preview then neither advances, draws nor beeps, and undo waits. */
  isExporting(): boolean;
}

/** The NDI client, started at step 6. */
export interface NdiPlugin {
  start(): void;
  /** How the live output stands: the playing preview yields to it while sources stream. */
  load?(): { streaming: boolean; behind: boolean } | undefined;
}

export interface EditorPlugins {
  exports?: ExportsPlugin;
  ndi?: NdiPlugin;
}

/** How the editor's files reach the user. */
export const handOff: FileHandOff = { saveBlob, safeFileName };

function importContext(): ImportContext {
  return {
    cardOpen: currentMode() === 'card',
    projectShown: currentMode() === 'project',
    editingSurface: editingSurface() ?? null,
    confirm: browserConfirm,
  };
}

function report(result: ImportReport | null): void {
  if (!result) return;
  (result.line === 'splash' ? ui().splashStatus : ui().fileStatus).textContent = result.message;
}

function bindFileButtons(): void {
  const { saveProject, saveCard, importButton, importPicker, fileStatus } = ui();
  const show = (text: string) => { fileStatus.textContent = text; };
  saveProject.addEventListener('click', () => { void saveProjectFile(handOff).then(show); });
  saveCard.addEventListener('click', () => { void saveCardFile(handOff, editingSurface() ?? null).then(show); });
  importButton.addEventListener('click', () => importPicker.click());
  importPicker.addEventListener('change', () => { void importFromPicker(importPicker, importContext()).then(report); });
}

function bindListButtons(lists: Lists): void {
  const { addSurface: addSurfaceButton, addText, addLogo, logoPicker, addOutput: addOutputButton } = ui();
  addSurfaceButton.addEventListener('click', () => {
    const output = activeOutput();
    if (!output) return;
    edit(`add surface`, () => { editor.selectedSurfaceId = addSurface(output)?.id ?? editor.selectedSurfaceId; });
  });
  addText.addEventListener('click', () => lists.addTextOverlay());
  addLogo.addEventListener('click', () => logoPicker.click());
  logoPicker.addEventListener('change', () => {
    const file = logoPicker.files?.[0];
    logoPicker.value = '';
    if (file) lists.addLogoOverlay(file);
  });
  addOutputButton.addEventListener('click', () => {
    edit('add output', () => { editor.selectedOutputId = addOutput(state).id; });
  });
}

function bindSplashButtons(): void {
  const { newProject, importProject, importPicker } = ui();
  newProject.addEventListener('click', () => createNewProject());
  importProject.addEventListener('click', () => importPicker.click());
  bindEject();
}

function makeLists(): Lists {
  const u = ui();
  return wireLists({
    editor: {
      state, vars: editor, activeOutput, editedCard, openOutput, editSurface: editSurfaceCard, outputPresets,
      edit: (label, apply, options) => { edit(label, apply, options); },
      typedStep,
      saveOutputFile: (output) => { void saveOutputFile(handOff, output).then((text) => { u.fileStatus.textContent = text; }); },
    },
    elements: {
      splash: { list: u.splashList, status: u.splashStatus },
      outputs: u.outputList, surfaces: u.surfaceList, overlays: u.overlayList,
    },
    splash: {
      loadHub, renameProject, duplicateProject, deleteProject,
      openProject: (id) => {
        if (!openProject(id)) u.splashStatus.textContent = openFailedText;
      },
      exportProject: (id) => {
        void saveStoredProjectFile(handOff, id).then((text) => { if (text !== null) u.splashStatus.textContent = text; });
      },
      confirm: browserConfirm,
    },
    currentMode,
    subscribe: (listener) => { subscribe(listener); },
    onViewUpdate: (listener) => { onViewUpdate(listener); },
    controlsOrigin,
  });
}

function startPreview(lists: Lists, isExporting: () => boolean, ndi: NdiPlugin | undefined) {
  const u = ui();
  return initPreview({
    editor: {
      state,
      vars: editor,
      currentMode,
      activeOutput,
      editedCard,
      resolveActiveCard,
      getSetting: (key) => getSetting(key as SettingKey),
      projectOpen: isProjectOpen,
      exporting: isExporting,
      openOutput,
      edit: (label, apply, options) => { edit(label, apply, options); },
      draft: () => draft(),
      commit: (label, options) => { commit(label, options); },
      drawingVersion: () => `${changeVersion()}.${pictureVersion()}`,
      renderOverlayList: lists.renderOverlayList,
      renderSurfaceList: lists.renderSurfaceList,
      renderOutputList: lists.renderOutputList,
    },
    canvas: u.preview,
    playPause: u.playPause,
    scrub: u.scrub,
    timeReadout: u.timeReadout,
    hitboxes: elementHitboxes as unknown as PreviewHitbox[],
    outputLoad: ndi?.load ? () => ndi.load?.() : undefined,
    reducedNote: u.previewNote,
  });
}

/** Starts the editor with the plug-ins it is handed. */
export function startEditor(plugins: EditorPlugins = {}): void {
  const recovery = takeRecovery();
  const isExporting = () => plugins.exports?.isExporting() ?? false;
  // 1. Inside the desktop host the document is marked, for what shows only there.
  if (hasHost()) document.body.setAttribute('data-desktop', '');
  // 2. No project is open: the splash shows, the side panel and stage do not.
  ui().splash.hidden = false;
  ui().workspace.hidden = true;
  const lists = makeLists();
  followChanges(lists.renderSplashList);
  // 3. Panel memory, then every control in panel order.
  restorePanels();
  bindCardPanels();
  bindListButtons(lists);
  bindOutputPanel();
  bindFileButtons();
  bindTabs();
  const preview = startPreview(lists, isExporting, plugins.ndi);
  plugins.exports?.bind();
  bindUndo({ isExporting });
  // 4.
  updateView();
  // 5. The splash, after moving an older single-project store into the hub.
  bindSplashButtons();
  migrateLegacyState();
  lists.renderSplashList();
  // After a lost display process: the project that was open, before the NDI
  // client starts, so that its ticked sources start with it.
  restoreAfterLoss(recovery);
  // 6.
  plugins.ndi?.start();
  // 7.
  preview.start();
  installAutomationHook(plugins.exports);
}
