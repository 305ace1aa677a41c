// The project model's public names.
export {
  makeOutput, defaultCard, stateDefaults, deriveSurfaceCard, projectTimingKeys,
  surfaceLabels, surfaceColors, surfacePalette, num,
  type State, type Mode, type Project, type OutputRecord, type ScreenRecord,
} from './record';
export {
  outputSchema, screenSchema, readOutput, readScreen,
  type OutputField, type ScreenNumberField, type OutputView, type ScreenView,
} from './outputSchema';
export { outputSourceId, screenSourceId } from './sourceIds';
export { stripTransient, cloneRecord, drawingKey, undrawnKeys } from './serialize';
export { decodeOverlayImages, setImageDecoder, pictureVersion, overlaysWithoutPicture, type ImageDecoder } from './images';
export { normalizeState, completeCard, ProjectFormatError } from './normalize';
export { takeOutputId, takeScreenId, takeOverlayId, peekIds, recomputeIds, raiseIds } from './ids';
export { state, loadState, replaceState } from './state';
export {
  subscribe, edit, commit, draft, applyHistory, currentRevision, changeVersion, isDrafting,
  type Change, type ChangeKind, type ChangeListener, type EditOptions, type ListenPhase,
} from './changes';
export { snapshotOf, syncSnapshot, applyPatch, samePlaces, type Patch, type PatchEntry, type Path, type Snapshot } from './patch';
export { addOutput, duplicateOutput, deleteOutput, importOutput } from './outputs';
export { addScreen, duplicateScreen, deleteScreen, newScreenRect } from './screens';
export {
  drawOutputMap, handleSize, screenTabHeight, minScreenSide,
  type MapHitbox, type MapOptions,
} from './outputMap';
export {
  projectCanvasSize, drawProjectCanvas, outputTabHeight, minCanvasWidth, minCanvasHeight,
  type CanvasOptions,
} from './projectCanvas';
export * from './storage';
export {
  outcomeText, savedAs, stoppedText, isDelivered, cancelledText, failedText,
  savedOutcome, downloadedOutcome, cancelledOutcome, type SaveOutcome,
} from './handOff';
export {
  canvasTooLarge, maxCanvasSide, maxCanvasArea, type CanvasSubject, type CanvasUse,
} from './canvasLimits';
