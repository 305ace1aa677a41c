// Playback rules: the playhead on each display frame, the time readout and
// when the preview beeps.
import { framePosition, type Card } from '../../render';
import type { OutputRecord, State } from '../../project';
import type { EditorMode } from './types';

/** Keeps the playhead strictly inside the loop. */
export const playheadMargin = 0.000001;

function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

/** Whole seconds and the frame within the second, "SS:FF" (3.52 s at 25 fps → "03:13"). */
export function formatTime(seconds: number, fps: number): string {
  const t = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const rate = Number.isFinite(fps) && fps > 0 ? fps : 0;
  const { second, frame } = framePosition(t, rate);
  return `${twoDigits(second)}:${twoDigits(frame)}`;
}

/** The transport readout, e.g. "03:13 / 10s". */
export function readoutText(playhead: number, duration: number, fps: number): string {
  return `${formatTime(playhead, fps)} / ${duration}s`;
}

export interface Clock {
  playhead: number;
  /** Time stamp of the previous display frame, ms. */
  lastStamp: number;
  /** Whole second of the previous frame; −1 before the first. */
  lastSecond: number;
}

export interface TickInput {
  playing: boolean;
  exporting: boolean;
  duration: number;
  /** The project's rate: a second begins on its flash frame. Whole seconds of time when absent. */
  fps?: number;
  /** Asked only when a beep is otherwise due. */
  beepWanted(): boolean;
}

/**
 * Steps 1–3 of a display frame at stamp T: advance (while playing and not
 * exporting), wrap, keep inside a loop that may have been shortened, and
 * whether a new whole second was entered with the beep wanted.
 */
export function advanceClock(clock: Clock, stamp: number, input: TickInput): { clock: Clock; beep: boolean } {
  const duration = input.duration > 0 ? input.duration : 1;
  let playhead = Number.isFinite(clock.playhead) ? clock.playhead : 0;
  const running = input.playing && !input.exporting;
  if (running) {
    const advanced = playhead + (stamp - clock.lastStamp) / 1000;
    playhead = ((advanced % duration) + duration) % duration;
  }
  playhead = Math.max(0, Math.min(playhead, duration - playheadMargin));
  const second = input.fps === undefined ? Math.floor(playhead) : framePosition(playhead, input.fps).second;
  const beep = running && second !== clock.lastSecond && input.beepWanted();
  return { clock: { playhead, lastStamp: stamp, lastSecond: second }, beep };
}

function anySurfaceFlashes(outputs: readonly OutputRecord[]): boolean {
  return outputs.some((o) => o.screens.some((s) => s.card?.syncFlash === true));
}

/** Whether anything the preview shows has its sync flash on. */
export function beepWanted(mode: EditorMode, state: State, activeOutput: OutputRecord | null | undefined,
  resolveActiveCard: () => Pick<Card, 'syncFlash'>): boolean {
  if (mode === 'project') return anySurfaceFlashes(state.project.outputs);
  if (mode === 'map') return activeOutput ? anySurfaceFlashes([activeOutput]) : false;
  return resolveActiveCard().syncFlash === true;
}
