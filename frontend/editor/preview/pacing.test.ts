import { describe, expect, it } from 'vitest';
import { createPacer, type OutputLoad } from './pacing';

const calm: OutputLoad = { streaming: true, behind: false };
const late: OutputLoad = { streaming: true, behind: true };

/** Display frames every 16 ms for `ms`; returns the stamps drawn, each drawing costing `cost`. */
function run(ms: number, cost: number, load: (stamp: number) => OutputLoad | undefined, direct = false): number[] {
  const pacer = createPacer();
  const drawn: number[] = [];
  for (let stamp = 0; stamp < ms; stamp += 16) {
    if (!pacer.shouldDraw(stamp, load(stamp), direct)) continue;
    drawn.push(stamp);
    pacer.drew(stamp, cost);
  }
  return drawn;
}

describe('the playing preview beside live sources', () => {
  it.each([
    ['draws every frame without streaming', 40, () => undefined, false, 63],
    ['draws every frame of a drag', 40, () => calm, true, 63],
    ['keeps a 40 ms drawing to a quarter of the page', 40, () => calm, false, 8],
    ['draws a cheap drawing ten times a second while streaming', 5, () => calm, false, 9],
    ['waits while the output runs behind, but not past its longest gap of a second', 5, () => late, false, 1],
  ])('%s', (_name, cost, load, direct, frames) => {
    expect(run(1000, cost, load, direct)).toHaveLength(frames);
  });

  it('counts the rendering that follows a drawing as its cost', () => {
    const pacer = createPacer();
    expect(pacer.shouldDraw(0, calm, false)).toBe(true);
    pacer.drew(0, 8);
    pacer.settled(50);
    // 50 ms a drawing at a quarter of the page: the next one after 150 ms more, not after 100.
    expect(pacer.shouldDraw(144, calm, false)).toBe(false);
    expect(pacer.shouldDraw(160, calm, false)).toBe(true);
  });

  it('says it is reduced only while it leaves drawings out, and for a second after', () => {
    const pacer = createPacer();
    expect(pacer.shouldDraw(0, calm, false)).toBe(true);
    pacer.drew(0, 40);
    expect(pacer.reduced(0)).toBe(false);
    expect(pacer.shouldDraw(16, calm, false)).toBe(false);
    expect(pacer.reduced(16)).toBe(true);
    expect(pacer.shouldDraw(2000, undefined, false)).toBe(true);
    expect(pacer.reduced(2000)).toBe(false);
  });
});
