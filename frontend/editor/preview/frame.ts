// One preview drawing: the canvas size for the mode, the picture with its
// selection marks and hit boxes, and the dashed box of an element drag.
import { renderCard, type Hitbox, type Canvas2D } from '../../render';
import { drawOutputMap, drawProjectCanvas, num, projectCanvasSize } from '../../project';
import type { PreviewEditor, PreviewHitbox } from './types';

/** The raster size of what the current mode shows. */
export function previewSize(editor: PreviewEditor): [number, number] {
  const mode = editor.currentMode();
  if (mode === 'project') return projectCanvasSize(editor.state);
  if (mode === 'map') {
    const output = editor.activeOutput();
    return output ? [num(output.width), num(output.height)] : [0, 0];
  }
  return [num(editor.getSetting('width')), num(editor.getSetting('height'))];
}

export interface SizedCanvas { width: number; height: number; }

/** Sets the canvas's size only where it differs: any assignment clears the canvas. */
export function fitCanvas(canvas: SizedCanvas, [width, height]: [number, number]): boolean {
  const w = Math.max(0, Math.floor(width)), h = Math.max(0, Math.floor(height));
  let changed = false;
  if (canvas.width !== w) { canvas.width = w; changed = true; }
  if (canvas.height !== h) { canvas.height = h; changed = true; }
  return changed;
}

/** Draws the mode's picture at time t with selection marks, refilling `hitboxes`. */
export function drawPreview(s: Canvas2D, editor: PreviewEditor, t: number, hitboxes: PreviewHitbox[]): void {
  const { state, vars } = editor;
  const mode = editor.currentMode();
  if (mode === 'project') {
    drawProjectCanvas(s, state, t, { showSelection: true, selectedOutputId: vars.selectedOutputId, hitboxes });
  } else if (mode === 'map') {
    const output = editor.activeOutput();
    if (!output) { hitboxes.length = 0; return; }
    drawOutputMap(s, state, output, t, { showSelection: true, selectedSurfaceId: vars.selectedSurfaceId, hitboxes });
  } else {
    // Card hit boxes carry element keys only; the list type is the wider map one.
    renderCard(s, editor.resolveActiveCard(), t, {
      showSelection: true,
      selectedId: vars.selectedOverlayId ?? undefined,
      hitboxes: hitboxes as unknown as Hitbox[],
    });
  }
}

/** Outlines the dragged element's fresh hit box, dashed in the card's accent colour. */
export function strokeDraggedElement(s: Canvas2D, editor: PreviewEditor, key: string, hitboxes: readonly PreviewHitbox[]): void {
  const box = hitboxes.find((b) => b.key === key);
  if (!box) return;
  const accent = editor.getSetting('accentColor');
  s.strokeStyle = typeof accent === 'string' && accent ? accent : '#ffffff';
  s.lineWidth = 2;
  s.setLineDash([8, 6]);
  s.strokeRect(...box.bbox);
  s.setLineDash([]);
}

/**
 * A text that changes whenever the picture a paused preview shows could
 * change: the record's version (every edit and drag step, every decoded
 * picture), the mode, what is open and selected, and the time.
 */
export function sceneKey(editor: PreviewEditor, extra: string): string {
  const { vars } = editor;
  return [
    editor.drawingVersion(), editor.currentMode(), vars.activeOutputId ?? '', vars.editingSurfaceId ?? '', vars.playhead,
    vars.selectedOverlayId ?? '', vars.selectedSurfaceId ?? '', vars.selectedOutputId ?? '', extra,
  ].join('|');
}
