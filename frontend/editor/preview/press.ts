// What a press on the preview picks, in order of priority, and the cursor
// shown over the preview. Pure: the caller applies the decision.
import type { Bbox, Overlay } from '../../render';
import type { OutputRecord, SurfaceRecord } from '../../project';
import { insideBox, type Point } from './geometry';
import type { EditorMode } from './types';

/** Two presses on the same output closer than this open its map. */
export const doublePressMs = 400;

export interface HitboxLike { key: string; bbox: Bbox; }

export type PressDecision =
  | { kind: 'overlay'; overlay: Overlay }
  | { kind: 'surface'; surface: SurfaceRecord; drag: 'move' | 'resize' }
  | { kind: 'output'; output: OutputRecord }
  | { kind: 'openOutput'; output: OutputRecord }
  | { kind: 'element'; key: string }
  /** A box was hit whose surface or output no longer exists: the press ends. */
  | { kind: 'stale' }
  | { kind: 'empty' };

/** The last press on an output, for the double press. */
export interface OutputPress { id: number | null; time: number; }

export const noOutputPress: OutputPress = { id: null, time: 0 };

export interface PressContext {
  mode: EditorMode;
  /** The edited card's overlays (card mode). */
  overlays: readonly Overlay[];
  /** The hit boxes of the last drawing, in drawing order. */
  hitboxes: readonly HitboxLike[];
  activeOutput: OutputRecord | null | undefined;
  outputs: readonly OutputRecord[];
  lastOutputPress: OutputPress;
  /** High-resolution clock, ms. */
  now: number;
}

/** The topmost overlay whose last drawn box holds P (later overlays are drawn on top). */
export function overlayAt(overlays: readonly Overlay[], p: Point): Overlay | undefined {
  for (let i = overlays.length - 1; i >= 0; i -= 1) {
    const overlay = overlays[i];
    if (overlay && insideBox(overlay._bbox, p)) return overlay;
  }
  return undefined;
}

/** The topmost hit box holding P. */
export function hitboxAt<T extends HitboxLike>(hitboxes: readonly T[], p: Point): T | undefined {
  for (let i = hitboxes.length - 1; i >= 0; i -= 1) {
    const box = hitboxes[i];
    if (box && insideBox(box.bbox, p)) return box;
  }
  return undefined;
}

/** Whether a press on output `id` at `now` completes a double press. */
export function isDoublePress(last: OutputPress, id: number, now: number): boolean {
  return last.id === id && now - last.time < doublePressMs;
}

const surfaceKey = /^screen-(move|resize)-(.+)$/;
const outputKey = /^output-move-(.+)$/;

/** Decides what a press at P does: overlay, surface, output, element, or nothing. */
export function decidePress(ctx: PressContext, p: Point): PressDecision {
  if (ctx.mode === 'card') {
    const overlay = overlayAt(ctx.overlays, p);
    if (overlay) return { kind: 'overlay', overlay };
  }
  const hit = hitboxAt(ctx.hitboxes, p);
  if (!hit) return { kind: 'empty' };

  const surfaceMatch = surfaceKey.exec(hit.key);
  if (surfaceMatch) {
    const id = Number(surfaceMatch[2]);
    const surface = ctx.activeOutput?.screens.find((s) => s.id === id);
    return surface ? { kind: 'surface', surface, drag: surfaceMatch[1] as 'move' | 'resize' } : { kind: 'stale' };
  }
  const outputMatch = outputKey.exec(hit.key);
  if (outputMatch) {
    const id = Number(outputMatch[1]);
    const output = ctx.outputs.find((o) => o.id === id);
    if (!output) return { kind: 'stale' };
    return isDoublePress(ctx.lastOutputPress, id, ctx.now) ? { kind: 'openOutput', output } : { kind: 'output', output };
  }
  return { kind: 'element', key: hit.key };
}

/** "move" over anything a press would pick, otherwise "default". */
export function cursorAt(mode: EditorMode, overlays: readonly Overlay[], hitboxes: readonly HitboxLike[], p: Point): 'move' | 'default' {
  if (mode === 'card' && overlayAt(overlays, p)) return 'move';
  return hitboxAt(hitboxes, p) ? 'move' : 'default';
}
