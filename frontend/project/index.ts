// The project model's public names.
export {
  makeOutput, defaultCard, stateDefaults, deriveSurfaceCard, projectTimingKeys,
  surfaceLabels, surfaceColors, surfacePalette, num,
  type State, type Mode, type Project, type OutputRecord, type SurfaceRecord,
} from './record';
export {
  outputSchema, surfaceSchema, readOutput, readSurface,
  type OutputField, type SurfaceNumberField, type OutputView, type SurfaceView,
} from './outputSchema';
export { outputSourceId, surfaceSourceId } from './sourceIds';
export { stripTransient, cloneRecord, drawingKey, undrawnKeys } from './serialize';
export { decodeOverlayImages, setImageDecoder, pictureVersion, overlaysWithoutPicture, type ImageDecoder } from './images';
export { normalizeState, completeCard, ProjectFormatError } from './normalize';
export { takeOutputId, takeSurfaceId, takeOverlayId, peekIds, recomputeIds, raiseIds } from './ids';
export { state, loadState, replaceState } from './state';
export {
  subscribe, edit, commit, draft, applyHistory, currentRevision, changeVersion, isDrafting,
  type Change, type ChangeKind, type ChangeListener, type EditOptions, type ListenPhase,
} from './changes';
export { snapshotOf, syncSnapshot, applyPatch, samePlaces, type Patch, type PatchEntry, type Path, type Snapshot } from './patch';
export { addOutput, duplicateOutput, deleteOutput, importOutput } from './outputs';
export { addSurface, duplicateSurface, deleteSurface, newSurfaceRect } from './surfaces';
export {
  drawOutputMap, handleSize, surfaceTabHeight, minSurfaceSide,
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
