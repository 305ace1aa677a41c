// The open project's history: each committed edit is a step that can be
// taken back and put forward again. A step holds the changed places of the
// record only (pictures' data shared, never copied), so two hundred steps of
// a project with a large logo cost little more than the project itself.
import { samePlaces, type Change, type Patch } from '../project';

/** The most steps kept; the oldest go first. */
export const historyLimit = 200;

/** Where the editor stood when a step was made: what undo and redo bring back into view. */
export interface StepView {
  mode: string;
  activeOutputId: number | null;
  editingSurfaceId: number | null;
}

export interface Step {
  readonly label: string;
  /** The commits of the step in order (several for a typed value, one keystroke each). */
  readonly patches: Patch[];
  readonly view: StepView;
  readonly merge: string | undefined;
  sealed: boolean;
}

/** Puts a step's patches back (undo) or forward (redo) into the live record and commits. */
export type ApplySteps = (kind: 'undo' | 'redo', label: string, patches: readonly Patch[]) => Change;

export interface History {
  /** Hears every change of the channel: keeps edits, forgets everything when a project opens or closes. */
  hear(change: Change, view: StepView): void;
  /** Ends the step being typed: the next keystroke starts a new one. */
  seal(): void;
  /** Takes the newest step back; null when there is none. */
  undo(): { step: Step; change: Change } | null;
  redo(): { step: Step; change: Change } | null;
  undoLabel(): string | null;
  redoLabel(): string | null;
  /** Steps that can be taken back, and put forward. */
  counts(): { undo: number; redo: number };
}

/** Joins a keystroke's commit onto its step: the same places keep the first before and the newest after. */
function joinPatch(patches: Patch[], next: Patch): void {
  const last = patches[patches.length - 1];
  if (last && samePlaces(last, next)) {
    patches[patches.length - 1] = last.map((entry, i) => ({ path: entry.path, before: entry.before, after: next[i]!.after }));
  } else {
    patches.push(next);
  }
}

export function createHistory(apply: ApplySteps, limit = historyLimit): History {
  const done: Step[] = [];
  const undone: Step[] = [];

  function keep(change: Change, view: StepView): void {
    const top = done[done.length - 1];
    if (change.merge !== undefined && top && !top.sealed && top.merge === change.merge) {
      for (const patch of change.patches) joinPatch(top.patches, patch);
    } else {
      if (top) top.sealed = true;
      done.push({ label: change.label, patches: [...change.patches], view, merge: change.merge, sealed: false });
      if (done.length > limit) done.splice(0, done.length - limit);
    }
    undone.length = 0;
  }

  return {
    hear(change, view) {
      if (change.kind === 'open' || change.kind === 'close') {
        done.length = 0;
        undone.length = 0;
      } else if (change.kind === 'edit' && change.tracked) {
        keep(change, view);
      }
    },
    seal() {
      const top = done[done.length - 1];
      if (top) top.sealed = true;
    },
    undo() {
      const step = done.pop();
      if (!step) return null;
      step.sealed = true;
      undone.push(step);
      return { step, change: apply('undo', step.label, step.patches) };
    },
    redo() {
      const step = undone.pop();
      if (!step) return null;
      done.push(step);
      return { step, change: apply('redo', step.label, step.patches) };
    },
    undoLabel: () => done[done.length - 1]?.label ?? null,
    redoLabel: () => undone[undone.length - 1]?.label ?? null,
    counts: () => ({ undo: done.length, redo: undone.length }),
  };
}
