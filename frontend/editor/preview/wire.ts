// Plugs the preview into the editor's seams: its pointer handling and
// transport at start-up step 3, its display-frame loop at step 7. Call
// before `startEditor`.
import { isProjectOpen, save, state } from '../../project';
import {
  activeOutput, currentMode, editedCard, editor, elementHitboxes, getSetting, openOutput,
  registerSeams, resolveActiveCard, seams, ui, type SettingKey,
} from '../index';
import { initPreview, type PreviewHandle } from './preview';
import type { PreviewEditor, PreviewHitbox } from './types';

/** Answered by the exports while one runs; read here so the preview stands aside. */
const exporting = () => seams.isExporting();

export function registerPreview(): PreviewEditor {
  const previewEditor: PreviewEditor = {
    state,
    vars: editor,
    currentMode,
    activeOutput,
    editedCard,
    resolveActiveCard,
    getSetting: (key) => getSetting(key as SettingKey),
    projectOpen: isProjectOpen,
    exporting,
    openOutput,
    save,
    renderOverlayList: () => seams.renderOverlayList(),
    renderScreenList: () => seams.renderScreenList(),
    renderOutputList: () => seams.renderOutputList(),
    syncScreenFields: (screen) => seams.syncScreenFields(screen),
  };
  let handle: PreviewHandle | undefined;
  registerSeams({
    bindPreview() {
      const u = ui();
      handle = initPreview({
        editor: previewEditor,
        canvas: u.preview,
        playPause: u.playPause,
        scrub: u.scrub,
        timeReadout: u.timeReadout,
        hitboxes: elementHitboxes as unknown as PreviewHitbox[],
      });
    },
    startRenderLoop() { handle?.start(); },
  });
  return previewEditor;
}
