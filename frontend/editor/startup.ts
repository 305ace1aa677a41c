// The editor's start-up, in its fixed order.
import { hasHost } from '../host';
import {
  addOutput, addScreen, createNewProject, importFromPicker, isProjectOpen, migrateLegacyState,
  save, saveCardFile, saveProjectFile, state,
} from '../project';
import { installAutomationHook } from './automation';
import { bindCardPanels } from './cardPanels';
import { ui } from './dom';
import { activeOutput } from './editorState';
import { installModelHooks } from './modelHooks';
import { bindOutputPanel } from './outputPanel';
import { restorePanels } from './panelMemory';
import { restoreAfterLoss, takeRecovery } from './recovery';
import { seams } from './seams';
import { installStorageHooks } from './storageLink';
import { bindEject, bindTabs, updateView } from './view';

function bindFileButtons(): void {
  const { saveProject, saveCard, importButton, importPicker } = ui();
  saveProject.addEventListener('click', () => saveProjectFile());
  saveCard.addEventListener('click', () => saveCardFile());
  importButton.addEventListener('click', () => importPicker.click());
  importPicker.addEventListener('change', () => void importFromPicker(importPicker));
}

function bindListButtons(): void {
  const { addScreen: addScreenButton, addText, addLogo, logoPicker, addOutput: addOutputButton } = ui();
  addScreenButton.addEventListener('click', () => addScreen(activeOutput()));
  addText.addEventListener('click', () => seams.addTextOverlay());
  addLogo.addEventListener('click', () => logoPicker.click());
  logoPicker.addEventListener('change', () => {
    const file = logoPicker.files?.[0];
    logoPicker.value = '';
    if (file) seams.addLogoOverlay(file);
  });
  addOutputButton.addEventListener('click', () => addOutput(state));
}

function bindSplashButtons(): void {
  const { newProject, importProject, importPicker } = ui();
  newProject.addEventListener('click', () => createNewProject());
  importProject.addEventListener('click', () => importPicker.click());
  bindEject();
}

/** Starts the editor; later modules register their seams before this runs. */
export function startEditor(): void {
  const recovery = takeRecovery();
  // 1. Inside the desktop host the document is marked, for what shows only there.
  if (hasHost()) document.body.setAttribute('data-desktop', '');
  // 2. No project is open: the splash shows, the side panel and stage do not.
  ui().splash.hidden = false;
  ui().workspace.hidden = true;
  installStorageHooks();
  installModelHooks();
  // 3. Panel memory, then every control in panel order.
  restorePanels();
  bindCardPanels();
  bindListButtons();
  bindOutputPanel();
  bindFileButtons();
  bindTabs();
  seams.bindPreview();
  seams.bindExports();
  // 4.
  updateView();
  // 5. The splash, after moving an older single-project store into the hub.
  bindSplashButtons();
  migrateLegacyState();
  seams.renderSplashList();
  // After a lost display process: the project that was open, before the NDI
  // client starts, so that its ticked sources start with it.
  restoreAfterLoss(recovery);
  // 6.
  seams.initNdiClient({ state, isActive: isProjectOpen, save });
  // 7.
  seams.startRenderLoop();
  installAutomationHook();
}
