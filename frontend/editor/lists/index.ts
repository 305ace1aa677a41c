// The splash and the three list panels.
import './lists.css';

export { wireLists, followEdits, type Lists, type ListsWiring, type ListFollowing } from './wire';
export { makeSplashList, type SplashStorage, type SplashElements } from './splash';
export { makeOutputList } from './outputs';
export { makeSurfaceList, type SurfaceList } from './surfaces';
export { makeOverlayList } from './overlays';
export { addTextOverlay, addLogoOverlay, type AddOverlayDeps } from './addOverlay';
export { markSelected, type ListsEditor, type ListVars } from './types';
export {
  newestFirst, updatedText, splashStatus, emptySplashStatus,
  fieldNumber, rotationField, textAreaRows, imageOverlayLabel,
  overlayRanges, rotationRange, rectFieldRanges, newTextOverlay, newLogoOverlay,
  type SliderRange,
} from './rules';
