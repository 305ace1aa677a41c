// The card renderer's public names.
export { renderCard, wrapTime, backgroundOf } from './renderCard';
export { readCard } from './readCard';
export {
  cardDefaults, timingDefaults, makeCard,
  type Card, type CardSettings, type Overlay, type OverlayImage, type Anchor, type AnchorKey,
  type Bbox, type Hitbox, type Pattern, type Animation, type Background,
} from './card';
export type { RenderOptions } from './options';
export type { Surface, TileSurface, TileFactory } from './surface';
export { makeTileSurface, setTileFactory } from './surface';
export {
  sansStack, monoStack, ebuColours, aspectTable, roundHalfUp, crisp, hexToRgba, aspectName,
  anchorOf, pushHitbox, triangleWave, colourOr, fillBarRow,
} from './shared';
export { drawSmpteBars } from './patterns/smpteBars';
export { drawEbuBars } from './patterns/ebuBars';
export { drawLedMap } from './patterns/ledMap';
export { drawAnimation, type AnimationSpec } from './timed/animation';
