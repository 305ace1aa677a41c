// The projects splash list: the hub's projects, newest first, and the status line.
import { button, el, line } from './dom';
import { deleteQuestion, type HubEntry } from '../../project';
import { newestFirst, splashStatus, updatedText } from './rules';

/** The storage operations the splash rows call. */
export interface SplashStorage {
  loadHub(): { projects: HubEntry[] };
  openProject(id: string): unknown;
  /** Writes the new name into the hub at once. */
  renameProject(id: string, name: string): unknown;
  /** Saves the stored record as a project file ("Save"). */
  exportProject(id: string): void;
  duplicateProject(id: string): unknown;
  deleteProject(id: string): unknown;
  /** A yes/no question; inside the desktop host the answer comes later. */
  confirm(question: string): Promise<boolean> | boolean;
}

export interface SplashElements {
  list: HTMLElement;
  status: HTMLElement;
}

/** Returns `renderSplashList`, which rebuilds the list from the hub and resets the status line. */
export function makeSplashList({ list, status }: SplashElements, storage: SplashStorage): () => void {
  const doc = list.ownerDocument;

  function projectRow(entry: HubEntry): HTMLElement {
    const name = el(doc, 'input', { type: 'text', className: 'splash-name', 'aria-label': 'Project name' });
    name.value = entry.name ?? '';
    name.addEventListener('input', () => { storage.renameProject(entry.id, name.value); });
    const askDelete = async (): Promise<void> => {
      const agreed = await storage.confirm(deleteQuestion(name.value));
      if (!agreed) return;
      storage.deleteProject(entry.id);
      renderSplashList();
    };
    return el(doc, 'div', { className: 'list-row splash-row', 'data-project': entry.id },
      name,
      el(doc, 'div', { className: 'dim' }, updatedText(entry.updatedAt)),
      line(doc,
        button(doc, '▶ Open', () => { storage.openProject(entry.id); }),
        button(doc, 'Save', () => storage.exportProject(entry.id), { title: 'Export project file' }),
        button(doc, '⧉', () => { storage.duplicateProject(entry.id); renderSplashList(); }, { title: 'Duplicate project' }),
        button(doc, '✕', () => { void askDelete(); }, { className: 'row-delete' }),
      ),
    );
  }

  function renderSplashList(): void {
    const entries = newestFirst(storage.loadHub().projects ?? []);
    list.replaceChildren(...entries.map(projectRow));
    status.textContent = splashStatus(entries.length);
  }
  return renderSplashList;
}
