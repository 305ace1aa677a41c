// The seam through which the editor learns what the model changed: it wraps
// these with selection, list rebuilds and `save`. The model never does those
// things itself.
import type { OutputRecord, ScreenRecord } from './record';

export type OutputOperation = 'addOutput' | 'duplicateOutput' | 'deleteOutput' | 'importOutput';
export type ScreenOperation = 'addScreen' | 'duplicateScreen' | 'deleteScreen';

export interface OutputChange {
  op: OutputOperation;
  /** The output created, or the one removed for deleteOutput. */
  output: OutputRecord;
}

export interface ScreenChange {
  op: ScreenOperation;
  /** The output the surface belongs (or belonged) to. */
  output: OutputRecord;
  /** The surface created, or the one removed for deleteScreen. */
  screen: ScreenRecord;
}

export interface ProjectHooks {
  /** After loadState replaced the live record: clear the selection, update the view, rebuild lists. */
  loaded(): void;
  /** After an output was created or removed. importOutput's caller saves; the others expect a save here. */
  outputsChanged(change: OutputChange): void;
  /** After a surface was created or removed on an output. */
  screensChanged(change: ScreenChange): void;
}

const noHooks: ProjectHooks = { loaded() {}, outputsChanged() {}, screensChanged() {} };

export const hooks: ProjectHooks = { ...noHooks };

/** Installs the editor's effects (any subset); returns a function that puts back the previous ones. */
export function setProjectHooks(next: Partial<ProjectHooks>): () => void {
  const previous = { ...hooks };
  Object.assign(hooks, next);
  return () => { Object.assign(hooks, previous); };
}
