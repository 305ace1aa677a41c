// The kinds of field a record can have, and how each is read from a stored
// value that may have been edited by hand: a value of the wrong type takes the
// field's default, a number outside the field's bounds is clamped to them.
import { colourOr } from './colour';
import { storedTimecode } from './timed/timecode';

/** What an editor control offers for a number: its clamp (or slider) limits and step. */
export interface NumberRange {
  readonly min: number;
  readonly max: number;
  readonly step: number;
}

interface Numeric {
  /** The bounds a stored value is clamped to before drawing. */
  readonly min: number;
  readonly max: number;
  /** The limits an editor control clamps a committed value to. */
  readonly edit?: NumberRange;
  /** The range a control's spinner or slider declares, where it differs from `edit`. */
  readonly declared?: NumberRange;
}

/** A whole number: clamped, then rounded. */
export interface IntegerField extends Numeric { readonly kind: 'integer'; readonly default: number; }
/** A number: clamped; `options` are the values an editor offers where it offers a list. */
export interface NumberField extends Numeric {
  readonly kind: 'number';
  readonly default: number;
  readonly options?: readonly number[];
}
/** A number above 0 and at most `max`; anything else takes the default. */
export interface PositiveField extends Numeric { readonly kind: 'positive'; readonly default: number; }
export interface FlagField { readonly kind: 'flag'; readonly default: boolean; }
export interface ChoiceField<C extends string = string> {
  readonly kind: 'choice';
  readonly default: C;
  readonly choices: readonly C[];
}
/** A colour text "#rrggbb". */
export interface ColourField { readonly kind: 'colour'; readonly default: string; }
export interface TextField { readonly kind: 'text'; readonly default: string; }
/** Degrees as typed (a number or a text holding one); empty means automatic. */
export interface AngleField {
  readonly kind: 'angle';
  readonly default: string | number;
  readonly edit?: NumberRange;
}
/** A timecode "HH:MM:SS:FF"; one that cannot be read is the default. */
export interface TimecodeField { readonly kind: 'timecode'; readonly default: string; }
/** A list or map whose entries have reading rules of their own. */
export interface ListField<T> { readonly kind: 'list'; readonly default: T; }

export type NumericField = IntegerField | NumberField | PositiveField;
export type Field = NumericField | FlagField | ChoiceField | ColourField | TextField | AngleField | TimecodeField | ListField<unknown>;
export type FieldKind = Field['kind'];

/** The value type a field holds: a choice's literal union, a list's element type, else its default's type. */
export type ValueOf<F> =
  F extends ChoiceField<infer C> ? C
    : F extends ListField<infer T> ? T
      : F extends { readonly default: infer V } ? V : never;

export const range = (min: number, max: number, step = 1): NumberRange => ({ min, max, step });

export function integer(value: number, min: number, max: number, more: Pick<Numeric, 'edit' | 'declared'> = {}): IntegerField {
  return { kind: 'integer', default: value, min, max, ...more };
}
export function number(value: number, min: number, max: number, more: Pick<NumberField, 'edit' | 'declared' | 'options'> = {}): NumberField {
  return { kind: 'number', default: value, min, max, ...more };
}
export function positive(value: number, max: number, more: Pick<Numeric, 'edit' | 'declared'> = {}): PositiveField {
  return { kind: 'positive', default: value, min: 0, max, ...more };
}
export const flag = (value: boolean): FlagField => ({ kind: 'flag', default: value });
export function choice<const C extends string>(value: NoInfer<C>, choices: readonly C[]): ChoiceField<C> {
  return { kind: 'choice', default: value, choices };
}
export const colour = (value: string): ColourField => ({ kind: 'colour', default: value });
export const text = (value: string): TextField => ({ kind: 'text', default: value });
export const angle = (edit: NumberRange): AngleField => ({ kind: 'angle', default: '', edit });
export const timecode = (value: string): TimecodeField => ({ kind: 'timecode', default: value });
export const list = <T>(value: T): ListField<T> => ({ kind: 'list', default: value });

/** The field constructors, for the tables of records built on these kinds. */
export const field = { integer, number, positive, flag, choice, colour, text, angle, timecode, list, range };

/** The record a table of fields describes. */
export type SchemaValues<S> = { -readonly [K in keyof S]: ValueOf<S[K]> };

/** A number, or a text holding one; anything else (blank texts, flags, lists) is NaN. */
export function numeric(v: unknown): number {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

/** A stored number read tolerantly: `fallback` when it is not a finite number or a text holding one. */
export function readNumber(v: unknown, fallback = 0): number {
  const n = numeric(v);
  return Number.isFinite(n) ? n : fallback;
}

function clamped(v: unknown, fallback: number, min: number, max: number): number {
  const n = numeric(v);
  return Number.isFinite(n) ? Math.min(max, Math.max(min, n)) : fallback;
}

/** true/false, 1/0 and "true"/"false" are read as flags; anything else takes the default. */
export function readFlag(v: unknown, fallback: boolean): boolean {
  if (typeof v === 'boolean') return v;
  if (v === 1 || v === 'true') return true;
  if (v === 0 || v === 'false') return false;
  return fallback;
}

/** A text as stored; a finite number is written out; anything else is empty. */
export function readText(v: unknown): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return '';
}

/** Empty means automatic; a number (or a text holding one) is kept as given. */
function readAngle(v: unknown): string | number {
  if (typeof v === 'number') return Number.isFinite(v) ? v : '';
  if (typeof v === 'string') return Number.isFinite(numeric(v)) ? v : '';
  return '';
}

/** The value of a scalar field (not a list) read from a stored value by the field's rules. */
export function readField<F extends Exclude<Field, ListField<unknown>>>(field: F, v: unknown): ValueOf<F>;
export function readField(field: Exclude<Field, ListField<unknown>>, v: unknown): unknown {
  switch (field.kind) {
    case 'integer': return Math.round(clamped(v, field.default, field.min, field.max));
    case 'number': return clamped(v, field.default, field.min, field.max);
    case 'positive': {
      const n = numeric(v);
      return Number.isFinite(n) && n > 0 ? Math.min(field.max, n) : field.default;
    }
    case 'flag': return readFlag(v, field.default);
    case 'choice': return typeof v === 'string' && (field.choices as readonly string[]).includes(v) ? v : field.default;
    case 'colour': return colourOr(v, field.default);
    case 'text': return readText(v);
    case 'angle': return readAngle(v);
    case 'timecode': return typeof v === 'string' ? storedTimecode(v) : field.default;
  }
}
