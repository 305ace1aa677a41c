// The seam between storage and the editor. Storage decides what happens to
// the store and the live record; everything the user sees (views, status
// lines, questions, the NDI senders, the file hand-off) goes through these
// hooks, which the editor installs once at start-up.
import type { SaveOutcome } from '../handOff';
import type { ScreenRecord } from '../record';

/** Which status line a message goes to: the side panel's file status or the splash's. */
export type StatusLine = 'panel' | 'splash';

/** The editor's mode as derived from the tab and the open output and surface. */
export type EditorMode = 'card' | 'project' | 'map';

export interface StorageHooks {
  /** A project was opened: hide the splash, show the side panel and the stage. */
  showEditor(): void;
  /** The project was closed: show the splash, hide the side panel and the stage, rebuild the splash list. */
  showSplashView(): void;
  /** Re-synchronise the NDI senders with the live record (stops them all when no project is open). */
  syncNdi(): void;
  /** Writes one message into a status line (replacing what it showed). */
  setStatus(line: StatusLine, text: string): void;
  /**
   * The lasting store warning: a text when the open project's last `save`
   * was refused by the store, null once a write went through again (or
   * another project was opened). Called only when the condition changes.
   */
  storeWarning(text: string | null): void;
  /** Asks a yes/no question; resolves with the answer (the desktop host answers asynchronously). */
  confirm(question: string): Promise<boolean>;
  /** The editor's current mode (`currentMode`). */
  currentMode(): EditorMode;
  /** The surface whose card is being edited (`editingScreen`), or null. */
  editingScreen(): ScreenRecord | null;
  /** Copies every setting into its control (`refreshControls`). */
  refreshControls(): void;
  /** Hands a finished file to the user (`saveBlob`); resolves with what became of it. */
  saveBlob(blob: Blob, fileName: string): Promise<SaveOutcome>;
  /** The file-name sanitiser (`safeFileName`). */
  safeFileName(text: string): string;
}

function notInstalled(name: string): never {
  throw new Error(`storage hook ${name} is not installed`);
}

function browserConfirm(question: string): Promise<boolean> {
  const ask = typeof window === 'undefined' ? undefined : window.confirm;
  return Promise.resolve(typeof ask === 'function' ? ask.call(window, question) : false);
}

const defaults: StorageHooks = {
  showEditor() {},
  showSplashView() {},
  syncNdi() {},
  setStatus() {},
  storeWarning() {},
  confirm: browserConfirm,
  currentMode: () => 'card',
  editingScreen: () => null,
  refreshControls() {},
  // Files must not vanish silently when the hand-off was never wired.
  saveBlob: async () => notInstalled('saveBlob'),
  safeFileName: () => notInstalled('safeFileName'),
};

export const storageHooks: StorageHooks = { ...defaults };

/** Installs the editor's effects (any subset); returns a function that puts back the previous ones. */
export function setStorageHooks(next: Partial<StorageHooks>): () => void {
  const previous = { ...storageHooks };
  Object.assign(storageHooks, next);
  return () => { Object.assign(storageHooks, previous); };
}
