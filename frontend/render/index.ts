// The card renderer's public names.
export { renderCard, wrapTime, backgroundOf } from './renderCard';
export { readCard } from './readCard';
export { readOverlay, overlaySchema, type OverlayView, type OverlayField } from './readOverlay';
export {
  cardDefaults, timingDefaults, makeCard, anchorKeys,
  type Card, type CardSettings, type CardTiming, type Overlay, type OverlayImage, type Anchor, type AnchorKey,
  type Bbox, type Hitbox, type Pattern, type Animation, type Background,
} from './card';
export {
  cardSchema, timingSchema, cardFields, cardFieldOrder, laterCardFields, isCardField, maxCardSide, maxPanelCount, maxPanelSide,
  type CardField, type CardFieldOfKind, type NumericCardField,
} from './cardSchema';
export {
  field, readField, readNumber, readFlag, readText, numeric,
  type Field, type FieldKind, type NumberRange, type NumericField, type IntegerField, type NumberField,
  type PositiveField, type FlagField, type ChoiceField, type ColourField, type TextField, type AngleField,
  type TimecodeField, type ListField, type ValueOf, type SchemaValues,
} from './fields';
export type { RenderOptions } from './options';
export {
  frameCodeFields, frameCodeCells, frameCodeRows, firstPayloadCell, markSpanCells, payloadBits, crc8, frameCodeBits,
  frameCodeOfBits, frameCodeCellsOf, frameCodeCell, frameCodeBox, frameCodeDefaultY, frameCodeSenderId,
  type FrameCodeValue,
} from './frameCode/layout';
export type { Canvas2D, TileCanvas, TileFactory } from './canvas';
export { makeTileCanvas, setTileFactory } from './canvas';
export { sansStack, monoStack } from './fonts';
export { ebuColours, hexToRgba, colourOr } from './colour';
export { aspectTable, roundHalfUp, crisp, aspectName, triangleWave } from './geometry';
export { anchorOf, pushHitbox } from './hitboxes';
export { fillBarRow } from './barRow';
export { visibleBox, type Box } from './visible';
export { drawSmpteBars } from './patterns/smpteBars';
export { drawEbuBars } from './patterns/ebuBars';
export { drawLedMap, ledStripes } from './patterns/ledMap';
export { ledCache, clearLedCache, ledCacheUse } from './patterns/ledCache';
export { drawAnimation, type AnimationSpec } from './timed/animation';
export { framePosition, type FramePosition } from './timed/frameClock';
export {
  frameRateChoices, frameRateOf, rateValue, rateLabel, storedRate, nominalRate, frameTime, framesIn, keyFrameSpacing,
  secondFrame, type FrameRate,
} from './timed/frameRate';
export {
  defaultTimecode, droppedLabels, isDropFrame, timecodeOfFrame, timecodeText, parseTimecode, validLabel, frameOfTimecode,
  storedTimecode, loopTimecodeFrame, loopTimecode, timecodeTicks, type Timecode, type TimecodeParts,
} from './timed/timecode';
export { timecodeAt } from './text/timecode';
