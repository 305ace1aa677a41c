// The card record's one description: every field with its kind, default,
// bounds and choices. The Card type, the defaults, readCard's reading rules,
// the editor's control limits and the card file's field order all come from
// these two tables.
import type { Anchor, AnchorKey, Overlay } from './card';
import { frameRateChoices } from './timed/frameRate';
import { defaultTimecode } from './timed/timecode';
import {
  angle, choice, colour, flag, integer, list, number, positive, range, text, timecode,
  type Field, type SchemaValues,
} from './fields';

// The largest card side drawn: an LED card of 4096 panels of 4096 pixels, the
// largest the editor sizes itself. Beyond these the layers would loop for
// minutes (a grid of millions of panels) without drawing anything a card can
// show, and no screen could show a larger surface.
export const maxPanelCount = 4096;
export const maxPanelSide = 4096;
export const maxCardSide = maxPanelCount * maxPanelSide;

/** The card's own settings, in the order of `cardDefaults` and of the card file. */
export const cardSchema = {
  pattern: choice('standard', ['standard', 'smpte', 'ebu', 'led']),
  // Panel fields keep their stored values (the info text shows them); the map
  // applies its own minimums (8 px, 1 panel).
  panelW: integer(128, -maxPanelSide, maxPanelSide, { edit: range(1, maxPanelSide), declared: range(8, 2048) }),
  panelH: integer(128, -maxPanelSide, maxPanelSide, { edit: range(1, maxPanelSide), declared: range(8, 2048) }),
  panelsX: integer(15, -maxPanelCount, maxPanelCount, { edit: range(1, maxPanelCount), declared: range(1, 128) }),
  panelsY: integer(8, -maxPanelCount, maxPanelCount, { edit: range(1, maxPanelCount), declared: range(1, 128) }),
  panelColorA: colour('#0d0d0d'),
  panelColorB: colour('#212121'),
  animation: choice('none', ['none', 'swipe', 'vsweep', 'bounce', 'perimeter']),
  animAngle: angle(range(-360, 360)),
  bg: choice('black', ['black', 'grey', 'custom']),
  bgColor: colour('#101010'),
  fgColor: colour('#ffffff'),
  accentColor: colour('#00e08a'),
  gridSize: number(100, 8, maxCardSide, { edit: range(8, 2000), declared: range(8, 1000) }),
  infoSize: positive(1, 100, { edit: range(0.5, 2.5, 0.1) }),
  showGrid: flag(true),
  showCircles: flag(true),
  showColorBars: flag(true),
  showRamp: flag(true),
  showCounter: flag(true),
  showMotion: flag(true),
  showBorder: flag(true),
  showInfo: flag(true),
  showSafe: flag(false),
  showPixelCheck: flag(false),
  showLevels: flag(false),
  showFocusStars: flag(false),
  syncFlash: flag(false),
  showTimecode: flag(false),
  title: text(''),
  overlays: list<Overlay[]>([]),
  layout: list<Partial<Record<AnchorKey, Anchor>>>({}),
  // Fields added since the first card files: after every older field in files.
  showFrameCode: flag(false),
} as const satisfies Record<string, Field>;

/**
 * Size and timing: supplied by the caller (the state record, or a surface and
 * the project), so not part of `cardDefaults`; the defaults are the state's.
 */
export const timingSchema = {
  width: integer(1920, 1, maxCardSide, { edit: range(16, 8192) }),
  height: integer(1080, 1, maxCardSide, { edit: range(16, 8192) }),
  // Stored as picked: 29.97 stands for 30000 / 1001 (see frameRate.ts).
  fps: number(25, 1, 1000, { options: frameRateChoices }),
  duration: number(10, 1, 86400, { edit: range(1, 600), declared: range(1, 120) }),
  countDown: flag(false),
  /** The timecode of the loop's first frame, "HH:MM:SS:FF". */
  timecodeStart: timecode(defaultTimecode),
} as const satisfies Record<string, Field>;

/** The card's own settings; timing and size come from the caller. */
export type CardSettings = SchemaValues<typeof cardSchema>;
export type CardTiming = SchemaValues<typeof timingSchema>;
/** A complete card record: every field present once the project model has merged the defaults. */
export interface Card extends CardTiming, CardSettings {}

export type Pattern = CardSettings['pattern'];
export type Animation = CardSettings['animation'];
export type Background = CardSettings['bg'];

/** Every field of a card, with its description. */
export type CardField = keyof Card;
export const cardFields: { readonly [K in CardField]: (typeof timingSchema & typeof cardSchema)[K] } = { ...timingSchema, ...cardSchema };

/** The fields of a given kind ("flag" for the element toggles, say). */
export type CardFieldOfKind<K extends Field['kind']> = {
  [F in CardField]: (typeof cardFields)[F]['kind'] extends K ? F : never;
}[CardField];
/** Fields holding a number, each with read bounds and, where the editor offers it, a control range. */
export type NumericCardField = CardFieldOfKind<'integer' | 'number' | 'positive'>;

export function isCardField(name: string): name is CardField {
  return Object.prototype.hasOwnProperty.call(cardFields, name);
}

function defaultsOf<S extends Record<string, Field>>(schema: S): SchemaValues<S> {
  return Object.fromEntries(Object.entries(schema).map(([key, field]) => [key, field.default])) as SchemaValues<S>;
}

export const cardDefaults: CardSettings = defaultsOf(cardSchema);
export const timingDefaults: Readonly<CardTiming> = defaultsOf(timingSchema);

/**
 * Settings added after the first card files. Files list them after every
 * older field (the size included), so a file written before them reads the
 * same and one written after differs from it only at its end.
 */
export const laterCardFields = ['showFrameCode'] as const satisfies readonly CardField[];

function isLaterField(key: string): boolean {
  return (laterCardFields as readonly string[]).includes(key);
}

/** The fields of a card file's data, in order: the settings, the card's size, then the later settings. */
export const cardFieldOrder: readonly CardField[] = [
  ...(Object.keys(cardSchema) as CardField[]).filter((key) => !isLaterField(key)), 'width', 'height', ...laterCardFields,
];
