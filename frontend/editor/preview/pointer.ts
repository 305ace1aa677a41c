// Pointer handling on the preview: press, drag and release. The drags change
// the records continuously as drafts; the drag is committed once, as one
// step, when it ends.

/** Edits made by dragging on the preview. */
export const previewOrigin = 'preview';
import type { Anchor, AnchorKey, Overlay } from '../../render';
import { num, type OutputRecord, type SurfaceRecord } from '../../project';
import { elementName, overlayName } from '../stepNames';
import { anchorAt, elementAnchor, moveOutput, moveSurface, resizeSurface } from './drags';
import { toCanvasPoint, type Point } from './geometry';
import { cursorAt, decidePress, noOutputPress, type OutputPress } from './press';
import type { PreviewEditor, PreviewHitbox } from './types';

export type Drag =
  | { kind: 'overlay'; overlay: Overlay }
  | { kind: 'element'; key: string }
  | { kind: 'surface'; surface: SurfaceRecord; drag: 'move' | 'resize'; ox: number; oy: number }
  | { kind: 'output'; output: OutputRecord; ox: number; oy: number };

export interface PointerState {
  drag: Drag | null;
  /** Whether the drag under way has changed its record yet. */
  moved: boolean;
  lastOutputPress: OutputPress;
}

export function newPointerState(): PointerState {
  return { drag: null, moved: false, lastOutputPress: noOutputPress };
}

/** The canvas as the pointer code needs it (an HTMLCanvasElement in the page). */
export interface PointerCanvas {
  width: number;
  height: number;
  style: { cursor: string };
  getBoundingClientRect(): { left: number; top: number; width: number; height: number };
  setPointerCapture(pointerId: number): void;
}

export function canvasPoint(canvas: PointerCanvas, clientX: number, clientY: number): Point {
  const r = canvas.getBoundingClientRect();
  return toCanvasPoint(clientX, clientY, {
    left: r.left, top: r.top, displayWidth: r.width, displayHeight: r.height,
    width: canvas.width, height: canvas.height,
  });
}

/** A press at P: picks by priority and starts a drag, selects, or opens an output. Returns whether to capture. */
export function pressAt(editor: PreviewEditor, ps: PointerState, hitboxes: readonly PreviewHitbox[], p: Point, now: number): boolean {
  const { vars } = editor;
  const mode = editor.currentMode();
  const active = editor.activeOutput();
  const decision = decidePress({
    mode,
    overlays: mode === 'card' ? editor.editedCard().overlays ?? [] : [],
    hitboxes,
    activeOutput: active,
    outputs: editor.state.project.outputs,
    lastOutputPress: ps.lastOutputPress,
    now,
  }, p);
  ps.moved = false;

  switch (decision.kind) {
    case 'overlay':
      ps.drag = { kind: 'overlay', overlay: decision.overlay };
      vars.selectedOverlayId = decision.overlay.id;
      editor.renderOverlayList();
      return true;
    case 'surface': {
      const { surface } = decision;
      ps.drag = { kind: 'surface', surface, drag: decision.drag, ox: p.x - num(surface.x), oy: p.y - num(surface.y) };
      if (vars.selectedSurfaceId !== surface.id) {
        vars.selectedSurfaceId = surface.id;
        editor.renderSurfaceList();
      }
      return true;
    }
    case 'openOutput':
      ps.lastOutputPress = noOutputPress;
      editor.openOutput(decision.output.id);
      return false;
    case 'output': {
      const { output } = decision;
      ps.lastOutputPress = { id: output.id, time: now };
      ps.drag = { kind: 'output', output, ox: p.x - num(output.px), oy: p.y - num(output.py) };
      if (vars.selectedOutputId !== output.id) {
        vars.selectedOutputId = output.id;
        editor.renderOutputList();
      }
      return true;
    }
    case 'element':
      ps.drag = { kind: 'element', key: decision.key };
      return true;
    case 'stale':
      return false;
    case 'empty':
      if (vars.selectedOverlayId !== null && vars.selectedOverlayId !== undefined) {
        vars.selectedOverlayId = null;
        editor.renderOverlayList();
      }
      return false;
  }
}

/** A move at P while a drag is under way: writes the dragged record. */
export function dragTo(editor: PreviewEditor, ps: PointerState, p: Point, canvasWidth: number, canvasHeight: number): void {
  const drag = ps.drag;
  if (!drag) return;
  switch (drag.kind) {
    case 'overlay': {
      const { x, y } = anchorAt(p, canvasWidth, canvasHeight);
      drag.overlay.x = x;
      drag.overlay.y = y;
      break;
    }
    case 'element': {
      const card = editor.editedCard();
      const layout: Partial<Record<string, Anchor>> = card.layout ?? (card.layout = {});
      layout[drag.key as AnchorKey] = elementAnchor(drag.key, p, canvasWidth, canvasHeight);
      break;
    }
    case 'surface': {
      const output = editor.activeOutput();
      if (!output) return;
      if (drag.drag === 'move') Object.assign(drag.surface, moveSurface(output, drag.surface, p, drag.ox, drag.oy));
      else Object.assign(drag.surface, resizeSurface(output, drag.surface, p));
      break;
    }
    case 'output':
      Object.assign(drag.output, moveOutput(editor.state.project.outputs, drag.output, p, drag.ox, drag.oy));
      break;
  }
  ps.moved = true;
  editor.draft();
}

/** The step a drag makes ("move S/L", "resize S/L", "move counter"). */
export function dragLabel(drag: Drag): string {
  switch (drag.kind) {
    case 'overlay': return `move ${overlayName(drag.overlay)}`;
    case 'element': return `move ${elementName(drag.key)}`;
    case 'surface': return `${drag.drag} ${drag.surface.label}`;
    case 'output': return `move ${drag.output.name}`;
  }
}

/**
 * Ends the drag: what it changed is committed as one step, released or
 * cancelled (the system took the pointer away), so no drag stays stuck and
 * no move is lost. A press that moved nothing commits nothing.
 */
export function endDrag(editor: PreviewEditor, ps: PointerState): void {
  const drag = ps.drag;
  ps.drag = null;
  if (!drag) return;
  editor.commit(dragLabel(drag), { origin: previewOrigin });
  ps.moved = false;
}

/** The cursor over the preview when no drag is under way. */
export function hoverCursor(editor: PreviewEditor, hitboxes: readonly PreviewHitbox[], p: Point): string {
  const mode = editor.currentMode();
  return cursorAt(mode, mode === 'card' ? editor.editedCard().overlays ?? [] : [], hitboxes, p);
}
