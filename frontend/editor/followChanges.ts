// How the editor follows the open project: the view when a project opens or
// closes, the controls after an edit made elsewhere (a list, a drag, an
// import), and the lasting warning while the store refuses the project.
import { onStoreWarning, subscribe } from '../project';
import { controlsOrigin } from './bindings';
import { ui } from './dom';
import { clearSelection } from './editorState';
import { rememberWhereWeAre } from './sessionMemory';
import { refreshControls, updateView } from './view';

function showEditor(): void {
  ui().splash.hidden = true;
  ui().workspace.hidden = false;
  ui().historyBar.hidden = false;
}

function showSplashView(renderSplashList: () => void): void {
  ui().workspace.hidden = true;
  ui().historyBar.hidden = true;
  ui().splash.hidden = false;
  renderSplashList();
  rememberWhereWeAre();
}

function showStoreWarning(text: string | null): void {
  ui().storeWarning.textContent = text ?? '';
  ui().storeWarning.hidden = text === null;
}

export function followChanges(renderSplashList: () => void): void {
  subscribe((change) => {
    switch (change.kind) {
      case 'open':
        clearSelection();
        showEditor();
        updateView();
        break;
      case 'close':
        showSplashView(renderSplashList);
        break;
      case 'edit':
        if (change.replaced) {
          clearSelection();
          updateView();
        } else if (change.origin !== controlsOrigin) {
          refreshControls();
        }
        break;
      default:
        break;
    }
  });
  onStoreWarning(showStoreWarning);
}
