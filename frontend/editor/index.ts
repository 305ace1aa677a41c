// The editor's public names, for the modules that plug into it (lists,
// preview, exports, NDI) and for the entry point.
export {
  editor, elementHitboxes, currentMode, modeFor, activeOutput, editingScreen, editedCard,
  resolveActiveCard, getSetting, setSetting,
  type EditorMode, type SettingKey,
} from './editorState';
export { bindNumber, bindInput } from './bindings';
export { resolutionPresets, outputPresets, presetIndexFor, elementToggles, type SizePreset } from './presets';
export { commitNumber } from './numbers';
export { updateView, refreshControls, openOutput, editScreenCard, goBack } from './view';
export { registerSeams, seams, type EditorSeams, type NdiClientRecord, type ExportPng, type ExportMp4 } from './seams';
export { ui, exportButtons, exportButtonIds, type EditorDocument } from './dom';
export { startEditor } from './startup';
// The modules that plug into the editor's seams.
export { registerLists } from './lists';
export { registerPreview } from './preview';
