// The preview beep: a 1000 Hz tone lasting one frame, like the sync flash.
import { frameRateOf, frameTime } from '../../render';

/** The parts of a Web Audio context the beep uses (a spy graph stands in for tests). */
export interface BeepParam {
  value: number;
  setValueAtTime(value: number, time: number): unknown;
  linearRampToValueAtTime(value: number, time: number): unknown;
}
export interface BeepNode { connect(target: unknown): unknown; }
export interface BeepOscillator extends BeepNode {
  type: string;
  frequency: BeepParam;
  start(when: number): void;
  stop(when: number): void;
}
export interface BeepGain extends BeepNode { gain: BeepParam; }
export interface BeepContext {
  readonly currentTime: number;
  readonly state: string;
  readonly destination: unknown;
  resume(): Promise<unknown>;
  createOscillator(): BeepOscillator;
  createGain(): BeepGain;
}

export const beepFrequency = 1000;
export const beepLevel = 0.25;

/** The gain envelope of one beep starting at S for a frame of F seconds: [time, gain, ramp?]. */
export function beepEnvelope(S: number, fps: number): Array<{ time: number; gain: number; ramp: boolean }> {
  // One frame at the exact rate: 1001 / 30000 s at 29.97.
  const F = frameTime(1, frameRateOf(fps));
  return [
    { time: S, gain: 0, ramp: false },
    { time: S + 0.002, gain: beepLevel, ramp: true },
    { time: S + Math.max(0.004, F - 0.004), gain: beepLevel, ramp: false },
    { time: S + F, gain: 0, ramp: true },
  ];
}

/** Schedules one beep on the context, starting now: 1000 Hz through the gain envelope. */
export function playBeep(context: BeepContext, fps: number): void {
  const S = context.currentTime;
  const rate = Number.isFinite(fps) && fps > 0 ? fps : 25;
  const osc = context.createOscillator();
  const gain = context.createGain();
  osc.type = 'sine';
  osc.frequency.value = beepFrequency;
  for (const point of beepEnvelope(S, rate)) {
    if (point.ramp) gain.gain.linearRampToValueAtTime(point.gain, point.time);
    else gain.gain.setValueAtTime(point.gain, point.time);
  }
  osc.connect(gain);
  gain.connect(context.destination);
  osc.start(S);
  osc.stop(S + frameTime(1, frameRateOf(rate)) + 0.01);
}

/**
 * A beeper that makes its audio context on first use (browsers allow audio
 * only after a user gesture, and most sessions never beep) and resumes it
 * when suspended. A platform without audio makes the beep silent, never an
 * error.
 */
export function makeBeeper(createContext: () => BeepContext): (fps: number) => void {
  let context: BeepContext | undefined;
  let unavailable = false;
  return (fps: number) => {
    if (unavailable) return;
    try {
      context ??= createContext();
    } catch {
      unavailable = true;
      return;
    }
    try {
      if (context.state === 'suspended') void context.resume().catch(() => {});
      playBeep(context, fps);
    } catch {
      // A closed or broken context: this beep is lost, the next one tries again.
    }
  };
}

/** The platform's audio context, when there is one. */
export function platformAudioContext(): BeepContext {
  const audioContextType = (globalThis as { AudioContext?: new () => BeepContext }).AudioContext;
  if (!audioContextType) throw new Error('no audio output');
  return new audioContextType();
}
