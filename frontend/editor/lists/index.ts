// The splash and the three list panels.
import './lists.css';

export { wireLists, followEdits, type Lists, type ListsWiring, type ListFollowing } from './wire';
export { makeSplashList, type SplashStorage, type SplashElements } from './splash';
export { makeOutputList } from './outputs';
export { makeScreenList, type ScreenList } from './surfaces';
export { makeOverlayList } from './overlays';
export { addTextOverlay, addLogoOverlay, type AddOverlayDeps } from './addOverlay';
export { listsToRebuild, type ListName, type ListEvent } from './rebuilds';
export { markSelected, type ListsEditor, type ListVars } from './types';
export {
  newProjectName, newestFirst, updatedText, splashStatus, emptySplashStatus, deleteQuestion,
  presetLabelFor, presetSizeOf, fieldNumber, rotationField, textAreaRows, imageOverlayLabel,
  overlayRanges, rotationRange, rectFieldRanges, newTextOverlay, newLogoOverlay,
  type HubEntry, type SizePreset, type SliderRange,
} from './rules';
