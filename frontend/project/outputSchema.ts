// The output and surface records' one description, and how drawing and the
// operations read them. Normalisation completes an output with the factory
// fields but keeps stored values as they are (they travel with the file), so
// every reader takes numbers, flags and lists through readOutput/readSurface
// once and then uses plain, typed values.
import {
  cardSchema, field, readField, readNumber,
  type Animation, type CardSettings, type Field, type SchemaValues,
} from '../render/index';

const { range } = field;
const anyNumber = (value: number, more: Parameters<typeof field.number>[3] = {}) => field.number(value, -Infinity, Infinity, more);

/** An output's fields in the factory's order. Positions and sizes are read as stored, never clamped. */
export const outputSchema = {
  id: anyNumber(0),
  name: field.text(''),
  width: anyNumber(1920, { edit: range(16, 16384) }),
  height: anyNumber(1080, { edit: range(16, 16384) }),
  px: anyNumber(0, { declared: range(0, 16384) }),
  py: anyNumber(0, { declared: range(0, 16384) }),
  animation: field.choice('none', cardSchema.animation.choices),
  animAngle: cardSchema.animAngle,
  animColor: field.colour('#ffffff'),
  screens: field.list<SurfaceRecord[]>([]),
} as const satisfies Record<string, Field>;

/** A surface's numeric fields, as the outputs and surfaces lists offer them. */
export const surfaceSchema = {
  x: anyNumber(0, { declared: range(0, 16384) }),
  y: anyNumber(0, { declared: range(0, 16384) }),
  w: anyNumber(0, { declared: range(16, 16384) }),
  h: anyNumber(0, { declared: range(16, 16384) }),
  rot: anyNumber(0, { edit: range(-180, 180) }),
} as const satisfies Record<string, Field>;

/** An output: a raster feeding a screen, projector or LED processor. */
export interface OutputRecord extends SchemaValues<typeof outputSchema> {
  ndi?: boolean;
}

/** A surface: a rectangle on its output showing a card of its own (stored under `screens`). */
export interface SurfaceRecord {
  id: number;
  label: string;
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
  /** Ticked for the Cards exports; absent counts as true. */
  include?: boolean;
  card: CardSettings;
  /** Degrees clockwise about the centre; absent means 0. */
  rot?: number;
  ndi?: boolean;
}

/** Surfaces below this width or height are neither drawn nor hit-testable. */
export const minSurfaceSide = 8;

export type OutputField = keyof typeof outputSchema;
export type SurfaceNumberField = keyof typeof surfaceSchema;

export function makeOutput(id: number, name: string): OutputRecord {
  const output: Record<string, unknown> = {};
  for (const [key, field] of Object.entries(outputSchema)) output[key] = field.default;
  output.id = id;
  output.name = name;
  // Each output has a surface list of its own.
  output.screens = [];
  return output as unknown as OutputRecord;
}

/** An output as drawn and laid out: numbers, a known animation, a list of surfaces. */
export interface OutputView {
  readonly record: OutputRecord;
  readonly id: number;
  readonly name: string;
  readonly width: number;
  readonly height: number;
  readonly px: number;
  readonly py: number;
  readonly animation: Animation;
  readonly animAngle: string | number;
  readonly animColor: string;
  readonly screens: readonly SurfaceRecord[];
  readonly ndi: boolean;
}

export function readOutput(output: OutputRecord): OutputView {
  const s = outputSchema;
  return {
    record: output,
    // Ids are compared and written into hit-box keys as stored.
    id: output.id,
    name: output.name == null ? '' : String(output.name),
    width: readNumber(output.width),
    height: readNumber(output.height),
    px: readNumber(output.px),
    py: readNumber(output.py),
    animation: readField(s.animation, output.animation),
    animAngle: readField(s.animAngle, output.animAngle),
    animColor: readField(s.animColor, output.animColor),
    screens: Array.isArray(output.screens) ? output.screens : [],
    ndi: output.ndi === true,
  };
}

/** A surface as drawn: its rectangle, rotation and flags as numbers and booleans. */
export interface SurfaceView {
  readonly record: SurfaceRecord;
  readonly id: number;
  readonly label: string;
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  /** Degrees clockwise. */
  readonly rot: number;
  readonly color: string;
  readonly include: boolean;
  readonly ndi: boolean;
}

export function readSurface(surface: SurfaceRecord): SurfaceView {
  return {
    record: surface,
    id: surface.id,
    label: surface.label == null ? '' : String(surface.label),
    x: readNumber(surface.x),
    y: readNumber(surface.y),
    w: readNumber(surface.w),
    h: readNumber(surface.h),
    rot: readNumber(surface.rot),
    color: typeof surface.color === 'string' && surface.color !== '' ? surface.color : '#ffffff',
    include: surface.include !== false,
    ndi: surface.ndi === true,
  };
}

