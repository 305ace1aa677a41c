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
export { stripTransient, cloneRecord, drawingKey, undrawnKeys } from './serialize';
export { decodeOverlayImages, setImageDecoder, type ImageDecoder } from './images';
export { normalizeState, completeCard, ProjectFormatError } from './normalize';
export { takeOutputId, takeScreenId, takeOverlayId, peekIds, recomputeIds } from './ids';
export {
  hooks, setProjectHooks,
  type ProjectHooks, type OutputChange, type ScreenChange, type OutputOperation, type ScreenOperation,
} from './hooks';
export { state, loadState } from './state';
export type { NdiClientRecord } from './clientRecord';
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
  canvasTooLarge, maxCanvasSide, maxCanvasArea, type CanvasSubject, type CanvasUse,
} from './canvasLimits';
