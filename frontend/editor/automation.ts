// The automation hook `__barsmith`: the live record, the hit boxes, what is
// open, and the main operations, for tests and tools driving the editor.
import { commit, createProject, currentProjectId, openProject, showSplash, state } from '../project';
import type { Card } from '../render';
import { activeOutput, editor, elementHitboxes, resolveActiveCard } from './editorState';
import { updateView } from './view';

/** The export routines the hook offers, once the exports are built. */
export interface HookExports {
  exportPNG(width: number, height: number, draw: (context: CanvasRenderingContext2D) => void): Promise<Blob | null>;
  exportMP4(request: unknown, onProgress?: (fraction: number) => void): Promise<unknown>;
}

function idOrNull(value: unknown): number | null {
  return value === null || value === undefined ? null : Number(value);
}

/** A script may change the record in place: what it changed is one step, committed before the view moves. */
function commitScriptEdits(): void {
  commit('edit by script');
}

export function makeAutomationHook(exports: HookExports | undefined) {
  return {
    get state() { return state; },
    get elementHitboxes() { return elementHitboxes; },
    get editingScreenId() { return editor.editingSurfaceId; },
    set editingScreenId(id: number | null) {
      commitScriptEdits();
      editor.editingSurfaceId = idOrNull(id);
      updateView();
    },
    get activeOutputId() { return editor.activeOutputId; },
    set activeOutputId(id: number | null) {
      commitScriptEdits();
      editor.activeOutputId = idOrNull(id);
      updateView();
    },
    activeOutput,
    resolveActiveCard: (): Card => resolveActiveCard(),
    get exportPNG() { return exports?.exportPNG; },
    get exportMP4() { return exports?.exportMP4; },
    updateView() {
      commitScriptEdits();
      updateView();
    },
    openProject,
    showSplash,
    createProject,
    get currentProjectId() { return currentProjectId(); },
  };
}

export type AutomationHook = ReturnType<typeof makeAutomationHook>;

declare global {
  interface Window {
    __barsmith?: AutomationHook;
  }
}

export function installAutomationHook(exports: HookExports | undefined): void {
  Object.defineProperty(window, '__barsmith', { value: makeAutomationHook(exports), configurable: true, enumerable: true });
}
