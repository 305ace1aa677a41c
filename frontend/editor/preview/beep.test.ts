import { describe, expect, it, vi } from 'vitest';
import { makeBeeper, playBeep, type BeepContext } from './beep';

/** An audio graph that records what the beep schedules. */
function spyContext(currentTime = 2, state = 'running') {
  const events: string[] = [];
  const param = (name: string) => ({
    value: 0,
    setValueAtTime: (v: number, t: number) => events.push(`${name} set ${v} @${t.toFixed(4)}`),
    linearRampToValueAtTime: (v: number, t: number) => events.push(`${name} ramp ${v} @${t.toFixed(4)}`),
  });
  const osc = {
    type: '', frequency: param('freq'),
    connect: (target: unknown) => events.push(`osc → ${target === gain ? 'gain' : '?'}`),
    start: (t: number) => events.push(`start @${t.toFixed(4)}`),
    stop: (t: number) => events.push(`stop @${t.toFixed(4)}`),
  };
  const destination = {};
  const gain = { gain: param('gain'), connect: (target: unknown) => events.push(`gain → ${target === destination ? 'out' : '?'}`) };
  const resume = vi.fn(() => Promise.resolve());
  const context: BeepContext = {
    currentTime, state, destination, resume,
    createOscillator: () => osc, createGain: () => gain,
  };
  return { context, events, osc, resume };
}

describe('playBeep', () => {
  it('plays 1000 Hz through the one-frame envelope at 25 fps', () => {
    const { context, events, osc } = spyContext(2);
    playBeep(context, 25);
    expect(osc.frequency.value).toBe(1000);
    expect(events).toEqual([
      'gain set 0 @2.0000',
      'gain ramp 0.25 @2.0020',
      'gain set 0.25 @2.0360',
      'gain ramp 0 @2.0400',
      'osc → gain',
      'gain → out',
      'start @2.0000',
      'stop @2.0500',
    ]);
  });

  it('lasts one frame of the exact rate at 29.97: 1001 / 30000 s', () => {
    const { context, events } = spyContext(2);
    playBeep(context, 29.97);
    expect(events).toContain('gain set 0.25 @2.0294');
    expect(events).toContain('gain ramp 0 @2.0334');
    expect(events).toContain('stop @2.0434');
  });

  it('holds at least until 4 ms in at very high rates', () => {
    const { context, events } = spyContext(0);
    playBeep(context, 200);
    expect(events).toContain('gain set 0.25 @0.0040');
    expect(events).toContain('gain ramp 0 @0.0050');
  });
});

describe('makeBeeper', () => {
  it('makes one context on first use and resumes it when suspended', () => {
    const spy = spyContext(1, 'suspended');
    const create = vi.fn(() => spy.context);
    const beep = makeBeeper(create);
    expect(create).not.toHaveBeenCalled();
    beep(25);
    beep(25);
    expect(create).toHaveBeenCalledTimes(1);
    expect(spy.resume).toHaveBeenCalled();
  });

  it('is silent without an audio output', () => {
    const create = vi.fn(() => { throw new Error('no audio'); });
    const beep = makeBeeper(create);
    expect(() => { beep(25); beep(25); }).not.toThrow();
    expect(create).toHaveBeenCalledTimes(1);
  });
});
