// A picture the platform cannot draw: the stage shows why in place of the
// canvas. A canvas past the platform's limits is created without complaint
// but draws nothing, and sizing one can stall the page, so the preview
// canvas keeps its last drawable size and is hidden behind this text.
import { canvasTooLarge, type CanvasSubject } from '../../project';
import type { EditorMode, PreviewEditor } from './types';

const subjects: Record<EditorMode, CanvasSubject> = { card: 'Card', map: 'Output', project: 'Project' };

/** The message the stage shows for the mode's picture of size w × h, or null when it can be drawn. */
export function previewRefusal(editor: Pick<PreviewEditor, 'currentMode' | 'activeOutput'>, [w, h]: [number, number]): string | null {
  const mode = editor.currentMode();
  // The map with no output open shows an empty canvas, as ever.
  if (mode === 'map' && !editor.activeOutput()) return null;
  return canvasTooLarge(w, h, subjects[mode] ?? 'Card', 'preview');
}

/** What the preview touches of the canvas and its notice; plain records stand in for them in tests. */
export interface StageParts {
  canvas: { hidden: boolean };
  notice: { hidden: boolean; textContent: string | null } | null;
}

/** Shows the text in place of the canvas, or the canvas again when the text is null. */
export function showStageMessage(parts: StageParts, text: string | null): void {
  const { canvas, notice } = parts;
  if (canvas.hidden !== (text !== null)) canvas.hidden = text !== null;
  if (!notice) return;
  if (notice.hidden !== (text === null)) notice.hidden = text === null;
  if (text !== null && notice.textContent !== text) notice.textContent = text;
}

/** The notice beside the preview canvas ("stageMessage"), made on first use; none outside a document. */
export function stageParts(canvas: HTMLCanvasElement): StageParts {
  const parent = canvas.parentElement;
  const doc = canvas.ownerDocument as Document | undefined;
  if (!parent || !doc) return { canvas, notice: null };
  let notice = doc.getElementById('stageMessage');
  if (!notice) {
    notice = doc.createElement('p');
    notice.id = 'stageMessage';
    notice.className = 'stage-message';
    notice.setAttribute('role', 'status');
    notice.hidden = true;
    parent.insertBefore(notice, canvas.nextSibling);
  }
  return { canvas, notice };
}
