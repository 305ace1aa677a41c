// The automation hook `__barsmith`: the live record, the hit boxes, what is
// open, and the main operations, for tests and tools driving the editor.
import { createProject, currentProjectId, openProject, showSplash, state } from '../project';
import { activeOutput, editor, elementHitboxes, resolveActiveCard } from './editorState';
import { seams } from './seams';
import { updateView } from './view';

function idOrNull(value: unknown): number | null {
  return value === null || value === undefined ? null : Number(value);
}

export function makeAutomationHook() {
  return {
    get state() { return state; },
    get elementHitboxes() { return elementHitboxes; },
    get editingScreenId() { return editor.editingScreenId; },
    set editingScreenId(id: number | null) {
      editor.editingScreenId = idOrNull(id);
      updateView();
    },
    get activeOutputId() { return editor.activeOutputId; },
    set activeOutputId(id: number | null) {
      editor.activeOutputId = idOrNull(id);
      updateView();
    },
    activeOutput,
    resolveActiveCard,
    /** The export routines, once the exports have registered them. */
    get exportPNG() { return seams.exportPNG; },
    get exportMP4() { return seams.exportMP4; },
    updateView,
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

export function installAutomationHook(): void {
  Object.defineProperty(window, '__barsmith', { value: makeAutomationHook(), configurable: true, enumerable: true });
}
