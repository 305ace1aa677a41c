// How storage reaches the screen: which view shows, status lines, the
// lasting store warning, the NDI re-sync and the file hand-off.
import { saveBlob, safeFileName } from '../export';
import { setStorageHooks, type StatusLine } from '../project';
import { ui } from './dom';
import { currentMode, editingScreen } from './editorState';
import { seams } from './seams';
import { rememberWhereWeAre } from './sessionMemory';
import { refreshControls } from './view';

function showEditor(): void {
  ui().splash.hidden = true;
  ui().workspace.hidden = false;
}

function showSplashView(): void {
  ui().workspace.hidden = true;
  ui().splash.hidden = false;
  seams.renderSplashList();
  rememberWhereWeAre();
}

function setStatus(line: StatusLine, text: string): void {
  (line === 'splash' ? ui().splashStatus : ui().fileStatus).textContent = text;
}

function storeWarning(text: string | null): void {
  ui().storeWarning.textContent = text ?? '';
  ui().storeWarning.hidden = text === null;
}

export function installStorageHooks(): void {
  setStorageHooks({
    showEditor,
    showSplashView,
    syncNdi: () => seams.syncNdiSenders(),
    setStatus,
    storeWarning,
    currentMode,
    editingScreen: () => editingScreen() ?? null,
    refreshControls,
    saveBlob,
    safeFileName,
  });
}
