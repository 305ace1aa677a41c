// Undo and redo: the two buttons in the application bar, Ctrl+Z, Ctrl+Shift+Z
// and Ctrl+Y, and bringing what a step changed back into view.
import {
  decodeOverlayImages, edit, isDrafting, overlaysWithoutPicture, state, subscribe, type Change,
} from '../project';
import { ui } from './dom';
import { activeOutput, editingSurface, editor } from './editorState';
import type { Step, StepView } from './history';
import { focusOf } from './stepFocus';
import { history } from './undo';
import { updateView } from './view';

/** Shown beside the buttons when a step cannot be taken now. */
export const exportRunningText = 'Undo waits until the export has finished.';

/** Where the editor stands now: kept with each step. */
function currentView(): StepView {
  return { mode: String(state.mode), activeOutputId: editor.activeOutputId, editingSurfaceId: editor.editingSurfaceId };
}

/** Brings back the view a step was made in, as far as it still exists, and selects what it changed. */
function showStep(step: Step, change: Change): void {
  const { view } = step;
  if (state.mode !== view.mode && (view.mode === 'card' || view.mode === 'project')) {
    const mode = view.mode;
    edit('', () => { state.mode = mode; }, { tracked: false });
  }
  editor.activeOutputId = view.activeOutputId;
  if (!activeOutput()) editor.activeOutputId = null;
  editor.editingSurfaceId = view.editingSurfaceId;
  if (!editingSurface()) editor.editingSurfaceId = null;
  const focus = focusOf(change);
  if (focus.outputId !== undefined) editor.selectedOutputId = focus.outputId;
  if (focus.surfaceId !== undefined) editor.selectedSurfaceId = focus.surfaceId;
  void decodeOverlayImages(overlaysWithoutPicture(state));
  updateView(focus.overlayId ?? null);
}

/** Is the keyboard focus in a field whose own editing keys apply? */
function typingInField(): boolean {
  const focus = document.activeElement;
  if (focus instanceof HTMLTextAreaElement) return true;
  if (focus instanceof HTMLElement && focus.isContentEditable) return true;
  if (!(focus instanceof HTMLInputElement)) return false;
  return !['checkbox', 'radio', 'range', 'color', 'button', 'submit', 'reset', 'file'].includes(focus.type);
}

export interface UndoDeps {
  /** True while an export runs: a step must not change what is being exported. */
  isExporting(): boolean;
}

export interface UndoControls {
  undo(): boolean;
  redo(): boolean;
}

export function bindUndo(deps: UndoDeps): UndoControls {
  const { undoButton, redoButton, historyStatus } = ui();
  let refusal = 0;

  function refresh(): void {
    const { undo, redo } = history.counts();
    undoButton.disabled = undo === 0;
    redoButton.disabled = redo === 0;
    const undoLabel = history.undoLabel();
    const redoLabel = history.redoLabel();
    undoButton.title = undoLabel ? `Undo ${undoLabel}` : 'Undo';
    redoButton.title = redoLabel ? `Redo ${redoLabel}` : 'Redo';
  }

  function refuse(): void {
    historyStatus.textContent = exportRunningText;
    window.clearTimeout(refusal);
    refusal = window.setTimeout(() => { historyStatus.textContent = ''; }, 3000);
  }

  function take(kind: 'undo' | 'redo'): boolean {
    // A drag under way finishes first: its step does not exist yet.
    if (isDrafting()) return false;
    if (deps.isExporting()) {
      refuse();
      return false;
    }
    history.seal();
    const taken = kind === 'undo' ? history.undo() : history.redo();
    if (!taken) return false;
    showStep(taken.step, taken.change);
    refresh();
    return true;
  }

  subscribe((change) => {
    history.hear(change, currentView());
    refresh();
  });

  undoButton.addEventListener('click', () => take('undo'));
  redoButton.addEventListener('click', () => take('redo'));
  window.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || typingInField()) return;
    const key = event.key.toLowerCase();
    const kind = key === 'z' ? (event.shiftKey ? 'redo' : 'undo') : key === 'y' && !event.shiftKey ? 'redo' : null;
    if (!kind || ui().workspace.hidden) return;
    event.preventDefault();
    take(kind);
  });
  refresh();
  return { undo: () => take('undo'), redo: () => take('redo') };
}
