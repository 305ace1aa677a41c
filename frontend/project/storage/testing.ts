// Test fixtures: an in-memory store that can refuse writes, and a harness
// that records what the editor would be told and would show.
import { vi, type Mock } from 'vitest';
import { subscribe } from '../changes';
import { downloadedOutcome, type SaveOutcome } from '../handOff';
import type { SurfaceRecord } from '../record';
import type { FileHandOff } from './files';
import type { ImportContext, ImportReport, StatusLine } from './importFile';
import { onStoreWarning } from './session';
import { setStore, type KeyValueStore } from './store';

export class MemoryStore implements KeyValueStore {
  readonly items = new Map<string, string>();
  /** Which writes the store refuses, as a full store does. */
  refuse: (key: string) => boolean = () => false;

  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    if (this.refuse(key)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.items.set(key, String(value));
  }

  removeItem(key: string): void {
    this.items.delete(key);
  }

  json(key: string): unknown {
    const text = this.items.get(key);
    return text === undefined ? undefined : JSON.parse(text);
  }
}

export interface Harness {
  store: MemoryStore;
  status: Array<[StatusLine, string]>;
  warnings: Array<string | null>;
  files: Array<{ name: string; text: Promise<string>; type: string }>;
  mode: 'card' | 'map' | 'project';
  surface: SurfaceRecord | null;
  answer: boolean;
  /** What the next hand-off of a file comes to (a browser download unless a test says otherwise). */
  outcome: SaveOutcome;
  hooks: {
    syncNdi: Mock<() => void>;
    showEditor: Mock<() => void>;
    showSplashView: Mock<() => void>;
    refreshControls: Mock<() => void>;
    confirm: Mock<(question: string) => Promise<boolean>>;
  };
  /** How files reach the harness. */
  handOff: FileHandOff;
  /** The editor as an import sees it, from `mode`, `screen` and `answer`. */
  context(): ImportContext;
  /** Shows an operation's status text in a line, as the editor does. */
  show(line: StatusLine, text: string | null | undefined): void;
  /** Shows an import's report, as the editor does. */
  report(result: ImportReport | null): void;
  restore(): void;
}

/** Installs a fresh store and records the changes and warnings; `restore` puts the previous store back. */
export function installHarness(): Harness {
  const store = new MemoryStore();
  const previousStore = setStore(store);
  const h = {
    store, status: [], warnings: [], files: [], mode: 'card', surface: null, answer: true, outcome: downloadedOutcome,
  } as unknown as Harness;
  h.hooks = {
    syncNdi: vi.fn<() => void>(),
    showEditor: vi.fn<() => void>(),
    showSplashView: vi.fn<() => void>(),
    refreshControls: vi.fn<() => void>(),
    confirm: vi.fn(async (_question: string) => h.answer),
  };
  h.handOff = {
    saveBlob: async (blob, name) => {
      h.files.push({ name, text: blob.text(), type: blob.type });
      return h.outcome;
    },
    safeFileName: (text) => (text ? text.replace(/[^A-Za-z0-9_-]+/g, '_') : 'card'),
  };
  h.context = () => ({
    cardOpen: h.mode === 'card', projectShown: h.mode === 'project', editingSurface: h.surface, confirm: h.hooks.confirm,
  });
  h.show = (line, text) => { if (text) h.status.push([line, text]); };
  h.report = (result) => { if (result) h.status.push([result.line, result.message]); };
  const unsubscribe = subscribe((change) => {
    if (change.kind === 'open') h.hooks.showEditor();
    if (change.kind === 'close') h.hooks.showSplashView();
    if (change.kind === 'edit' && change.origin === undefined) h.hooks.refreshControls();
    if (change.kind !== 'draft') h.hooks.syncNdi();
  });
  const unlisten = onStoreWarning((text) => { h.warnings.push(text); });
  h.restore = () => {
    unsubscribe();
    unlisten();
    setStore(previousStore);
  };
  return h;
}
