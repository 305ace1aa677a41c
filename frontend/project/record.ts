// The project's records: the state record, outputs, surfaces and their
// defaults, and the effective card a surface is drawn with.
import { cardDefaults, laterCardFields, readNumber, timingDefaults, type Card, type CardSettings } from '../render/index';
import type { OutputRecord, SurfaceRecord } from './outputSchema';

export { makeOutput, type OutputRecord, type SurfaceRecord } from './outputSchema';

export interface Project {
  outputs: OutputRecord[];
}

export type Mode = 'card' | 'project';

/** The whole open project: the standalone card at the top level, project timing, tab and outputs. */
export interface State extends Card {
  mode: Mode | string;
  project: Project;
}

/** Fields that exist only on the state record; a surface's card never carries its own. */
export const projectTimingKeys = ['fps', 'duration', 'countDown', 'timecodeStart'] as const;

export const surfaceLabels = ['S/L', 'S/R', 'US', 'DS', 'FLOOR', 'IMAG L', 'IMAG R', 'AUX'] as const;
export const surfaceColors = [
  '#00e08a', '#ff5a5a', '#ffcc00', '#4da3ff', '#ff7ad9', '#9dff57', '#ff9d3b', '#5affd8',
] as const;

/** Label and colour of the surface added to an output that already holds n surfaces. */
export function surfacePalette(n: number): { label: string; color: string } {
  return {
    label: n < surfaceLabels.length ? surfaceLabels[n]! : `SCR ${n + 1}`,
    color: surfaceColors[n % surfaceColors.length]!,
  };
}

/** A fresh copy of the card defaults with lists and maps of its own. */
export function defaultCard(): CardSettings {
  return { ...cardDefaults, overlays: [], layout: {} };
}

/** The state defaults, every list and map new. */
export function stateDefaults(): State {
  const card = defaultCard();
  const later = Object.fromEntries(laterCardFields.map((key) => [key, card[key]]));
  for (const key of laterCardFields) delete (card as Partial<CardSettings>)[key];
  // Settings added later go after every older field, as in the files.
  return {
    ...card,
    ...timingDefaults,
    mode: 'card',
    project: { outputs: [] },
    ...later,
  } as State;
}

/**
 * The card a surface is drawn with: its own settings, its rectangle's size and
 * the project's timing. Shallow on purpose: `overlays` and `layout` are the
 * stored objects, so overlay boxes and drags land on the surface's card.
 */
export function deriveSurfaceCard(state: Pick<State, (typeof projectTimingKeys)[number]>, surface: SurfaceRecord): Card {
  return {
    ...surface.card,
    width: surface.w,
    height: surface.h,
    fps: state.fps,
    duration: state.duration,
    countDown: state.countDown,
    timecodeStart: state.timecodeStart,
  };
}

/** Reads a stored number tolerantly (edited texts, absent fields): `fallback` when it is not finite. */
export const num = readNumber;
