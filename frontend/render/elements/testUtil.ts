// Helpers for the element tests: run a routine on a recording context and
// read back what it drew, with numbers rounded so the stated figures compare exactly.
import { RecordingContext, type DrawState, type PathSegment } from '../testing/recordingContext';
import { setActiveHitboxes } from '../hitboxes';
import type { Hitbox } from '../card';
import type { Canvas2D } from '../canvas';

export const r6 = (v: number): number => Math.round(v * 1e6) / 1e6;
export const r6all = (vs: readonly unknown[]): unknown[] => vs.map((v) => (typeof v === 'number' ? r6(v) : v));

export function record(draw: (s: Canvas2D) => void, rc = new RecordingContext()): { rc: RecordingContext; hitboxes: Hitbox[] } {
  const hitboxes: Hitbox[] = [];
  setActiveHitboxes(hitboxes);
  try {
    draw(rc.asCanvas2D());
  } finally {
    setActiveHitboxes(undefined);
  }
  return { rc, hitboxes: hitboxes.map((h) => ({ key: h.key, bbox: r6all(h.bbox) as Hitbox['bbox'] })) };
}

/** Subpaths of a recorded path as lists of points (moveTo starts a new one). */
export function polylines(segments: PathSegment[]): number[][][] {
  const out: number[][][] = [];
  for (const seg of segments) {
    if (seg.op === 'moveTo') out.push([r6all(seg.args) as number[]]);
    else if (seg.op === 'lineTo') out[out.length - 1]!.push(r6all(seg.args) as number[]);
  }
  return out;
}

/** Rect calls (fillRect / strokeRect) with their rounded box and the state at the call. */
export function rects(rc: RecordingContext, op: 'fillRect' | 'strokeRect'): Array<{ box: number[]; state: DrawState }> {
  return rc.ops(op).map((c) => ({ box: c.args as number[], state: c.state }));
}

/** Arcs of every recorded fill/stroke path: [x, y, r, a0, a1] rounded, with the paint op. */
export function arcs(rc: RecordingContext): Array<{ op: string; arc: number[]; state: DrawState }> {
  return rc.paths.flatMap((p) =>
    p.segments.filter((s) => s.op === 'arc').map((s) => ({ op: p.op, arc: r6all(s.args.slice(0, 5)) as number[], state: p.state })),
  );
}

/** A font text split into weight, size in px (rounded) and family list. */
export function fontParts(font: string): { weight: string; size: number; family: string } {
  const match = /^(\d+) ([\d.e+-]+)px (.+)$/.exec(font);
  if (!match) throw new Error(`not a "weight size family" font: ${font}`);
  return { weight: match[1]!, size: r6(Number(match[2])), family: match[3]! };
}

/**
 * Checks a row of blocks drawn with fillRect, left to right, block k in colour
 * k: its first fill has the stated corner (x0 + k·step, y0), is at least h tall
 * and reaches the next block's start; every fill of it stays within two
 * pixels past the next block's start (a run-on under it), never past the
 * row's end, and between y0 and `bottom` (below y0 + h only where a row drawn
 * later covers it). The last block is exactly `drawn` wide.
 */
export function expectBlockRow(
  fills: Array<{ box: number[]; state: DrawState }>, colours: readonly string[],
  x0: number, y0: number, step: number, drawn: number, h: number, bottom = y0 + h,
): void {
  const n = colours.length;
  const rowEnd = r6(x0 + (n - 1) * step + drawn);
  const groups: Array<Array<[number, number, number, number]>> = colours.map(() => []);
  const problems: string[] = [];
  let k = 0;
  for (const { box, state } of fills) {
    while (k < n && state.fillStyle !== colours[k]) k++;
    if (k === n) {
      problems.push(`a fill in ${String(state.fillStyle)} out of order`);
      break;
    }
    groups[k]!.push(box.map(r6) as [number, number, number, number]);
  }
  groups.forEach((group, k) => {
    const start = r6(x0 + k * step);
    const next = k < n - 1 ? r6(x0 + (k + 1) * step) : rowEnd;
    const [first] = group;
    if (!first) return void problems.push(`block ${k} not drawn`);
    const [x, y, w, bh] = first;
    if (x !== start || y !== r6(y0) || bh < r6(h) || r6(x + w) < next) problems.push(`block ${k} first drawn as ${first.join(', ')}`);
    if (k === n - 1 && (group.length !== 1 || w !== drawn)) problems.push(`last block drawn as ${group.join(' + ')}`);
    for (const [fx, fy, fw, fh] of group) {
      const limit = Math.min(r6(next + 2), rowEnd);
      if (fx < start || r6(fx + fw) > limit || fy < r6(y0) || r6(fy + fh) > r6(bottom)) problems.push(`block ${k} reaches ${fx}, ${fy}, ${fw}, ${fh}`);
    }
  });
  if (problems.length > 0) throw new Error(problems.join('; '));
}
