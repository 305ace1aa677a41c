// The preview's public names: the wiring and the pure rules beside it.
export { initPreview, type PreviewDeps, type PreviewHandle } from './preview';
export type { PreviewEditor, PreviewVars, EditorMode, PreviewHitbox } from './types';
export { snapOffset, surfaceFootprint, insideBox, toCanvasPoint, snapDistance, type Point, type Footprint } from './geometry';
export { moveSurface, resizeSurface, moveOutput, anchorAt, elementAnchor, surfaceGuides, minResizeSide } from './drags';
export { decidePress, cursorAt, isDoublePress, doublePressMs, type PressDecision } from './press';
export { formatTime, readoutText, advanceClock, beepWanted, playheadMargin } from './playback';
export { playBeep, makeBeeper, beepEnvelope, beepFrequency, platformAudioContext, type BeepContext } from './beep';
export { previewSize, fitCanvas, drawPreview } from './frame';
