// Test fixtures: an in-memory store that can refuse writes, and recording hooks.
import { vi, type Mock } from 'vitest';
import { downloadedOutcome, type SaveOutcome } from '../handOff';
import { setStorageHooks, type EditorMode, type StatusLine } from './hooks';
import type { ScreenRecord } from '../record';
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
  mode: EditorMode;
  screen: ScreenRecord | null;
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
  restore(): void;
}

/** Installs a fresh store and recording hooks; `restore` puts the previous ones back. */
export function installHarness(): Harness {
  const store = new MemoryStore();
  const previousStore = setStore(store);
  const h = {
    store, status: [], warnings: [], files: [], mode: 'card', screen: null, answer: true, outcome: downloadedOutcome,
  } as unknown as Harness;
  h.hooks = {
    syncNdi: vi.fn<() => void>(),
    showEditor: vi.fn<() => void>(),
    showSplashView: vi.fn<() => void>(),
    refreshControls: vi.fn<() => void>(),
    confirm: vi.fn(async (_question: string) => h.answer),
  };
  const restoreHooks = setStorageHooks({
    ...h.hooks,
    setStatus: (line, text) => { h.status.push([line, text]); },
    storeWarning: (text) => { h.warnings.push(text); },
    currentMode: () => h.mode,
    editingScreen: () => h.screen,
    saveBlob: async (blob, name) => {
      h.files.push({ name, text: blob.text(), type: blob.type });
      return h.outcome;
    },
    safeFileName: (text) => (text ? text.replace(/[^A-Za-z0-9_-]+/g, '_') : 'card'),
  });
  h.restore = () => {
    restoreHooks();
    setStore(previousStore);
  };
  return h;
}
