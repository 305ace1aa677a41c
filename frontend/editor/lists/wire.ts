// Plugs the splash and the three lists into the editor's seams. Call before
// `startEditor`.
import {
  deleteProject, duplicateProject, loadHub, openProject, renameProject, save, saveOutputFile,
  saveStoredProjectFile, state, storageHooks,
} from '../../project';
import type { ScreenRecord } from '../../project';
import { activeOutput, editedCard, editor, editScreenCard, openOutput, outputPresets, registerSeams, ui } from '../index';
import { addLogoOverlay, addTextOverlay, type AddOverlayDeps } from './addOverlay';
import { makeOutputList } from './outputs';
import { makeSplashList } from './splash';
import { makeScreenList, type ScreenList } from './surfaces';
import { makeOverlayList } from './overlays';
import type { ListsEditor } from './types';

export function registerLists(): void {
  const listsEditor: ListsEditor = {
    state, vars: editor, activeOutput, editedCard, openOutput,
    editScreen: editScreenCard, save, saveOutputFile, outputPresets,
  };
  // Built on first use: the document's elements are looked up once, after start-up began.
  let built: {
    splash: () => void; outputs: () => void; screens: ScreenList; overlays: () => void;
  } | undefined;
  const lists = () => built ??= {
    splash: makeSplashList({ list: ui().splashList, status: ui().splashStatus }, {
      loadHub, openProject, renameProject, duplicateProject, deleteProject,
      exportProject: saveStoredProjectFile,
      confirm: (question) => storageHooks.confirm(question),
    }),
    outputs: makeOutputList(ui().outputList, listsEditor),
    screens: makeScreenList(ui().screenList, listsEditor),
    overlays: makeOverlayList(ui().overlayList, listsEditor),
  };
  const overlayDeps: AddOverlayDeps = { editor: listsEditor, renderOverlayList: () => lists().overlays() };

  registerSeams({
    renderSplashList: () => lists().splash(),
    renderOutputList: () => lists().outputs(),
    renderScreenList: () => lists().screens.renderScreenList(),
    renderOverlayList: () => lists().overlays(),
    syncScreenFields: (screen: ScreenRecord) => lists().screens.syncScreenFields(screen),
    addTextOverlay: () => { addTextOverlay(overlayDeps); },
    addLogoOverlay: (file: File) => { void addLogoOverlay(overlayDeps, file); },
  });
}
