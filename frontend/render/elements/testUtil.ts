// Helpers for the element tests: run a routine on a recording context and
// read back what it drew, with numbers rounded so the stated figures compare exactly.
import { RecordingContext, type DrawState, type PathSegment } from '../testing/recordingContext';
import { setActiveHitboxes } from '../shared';
import type { Hitbox } from '../card';
import type { Surface } from '../surface';

export const r6 = (v: number): number => Math.round(v * 1e6) / 1e6;
export const r6all = (vs: readonly unknown[]): unknown[] => vs.map((v) => (typeof v === 'number' ? r6(v) : v));

export function record(draw: (s: Surface) => void, rc = new RecordingContext()): { rc: RecordingContext; hitboxes: Hitbox[] } {
  const hitboxes: Hitbox[] = [];
  setActiveHitboxes(hitboxes);
  try {
    draw(rc.asSurface());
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
 * Checks a row of filled blocks: block k in colour k, starting at x0 + k·step
 * and h tall; the last exactly `drawn` wide, every other at least that wide and
 * reaching two pixels past the next block's start (so no background shows at
 * the joint, wherever the card is placed) or to the row's end, never past it.
 */
export function expectBlockRow(
  fills: Array<{ box: number[]; state: DrawState }>, colours: readonly string[],
  x0: number, y0: number, step: number, drawn: number, h: number,
): void {
  const n = colours.length;
  const rowEnd = r6(x0 + (n - 1) * step + drawn);
  const problems: string[] = [];
  fills.forEach(({ box: [x, y, w, bh], state }, k) => {
    const start = r6(x0 + k * step);
    if (state.fillStyle !== colours[k]) problems.push(`block ${k}: colour ${String(state.fillStyle)}`);
    if ([r6(x!), r6(y!), r6(bh!)].join() !== [start, r6(y0), r6(h)].join()) problems.push(`block ${k}: at ${x}, ${y}, ${bh} tall`);
    const end = r6(x! + w!);
    if (k === n - 1 ? r6(w!) !== drawn : w! < drawn || end < Math.min(r6(x0 + (k + 1) * step + 2), rowEnd) || end > rowEnd) {
      problems.push(`block ${k}: ${w} wide, ends at ${end}`);
    }
  });
  if (fills.length !== n) problems.push(`${fills.length} blocks`);
  if (problems.length > 0) throw new Error(problems.join('; '));
}
