// The editor's public names, for the entry point.
export {
  editor, elementHitboxes, currentMode, modeFor, activeOutput, editingSurface, editedCard,
  resolveActiveCard, getSetting, setSetting,
  type EditorMode, type SettingKey,
} from './editorState';
export { resolutionPresets, outputPresets, presetIndexFor, elementToggles, type SizePreset } from './presets';
export { commitNumber } from './numbers';
export { updateView, refreshControls, openOutput, editSurfaceCard, goBack } from './view';
export { ui, type EditorDocument } from './dom';
export { startEditor, handOff, type EditorPlugins, type ExportsPlugin, type NdiPlugin } from './startup';
export { createHistory, historyLimit, type History, type Step, type StepView } from './history';
