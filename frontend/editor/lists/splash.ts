// The projects splash: heading, new and import buttons, the hub's projects
// newest first, and the status line.
import { button, el, line } from './dom';
import { deleteQuestion, newestFirst, newProjectName, splashStatus, updatedText, type HubEntry } from './rules';

/** The storage operations the splash calls (from the project storage module). */
export interface SplashStorage {
  loadHub(): { projects: HubEntry[] };
  createProject(name: string): void;
  openProject(id: string): void;
  /** Writes the rename into the hub at once. */
  renameProject(id: string, name: string): void;
  /** Saves the stored record as a project file. */
  exportProject(id: string): void;
  duplicateProject(id: string): void;
  deleteProject(id: string): void;
  /** Opens the import file picker. */
  pickImport(): void;
  /** A yes/no question; inside the desktop host the answer comes later. */
  confirm(question: string): Promise<boolean> | boolean;
}

export interface SplashElements {
  /** The container the splash is built into (its contents are replaced). */
  root: HTMLElement;
}

export interface Splash {
  list: HTMLElement;
  status: HTMLElement;
  newButton: HTMLButtonElement;
  importButton: HTMLButtonElement;
  /** Rebuilds the list from the hub and resets the status line. */
  renderSplashList(): void;
}

/** Builds the splash into its container and returns its parts. */
export function buildSplash({ root }: SplashElements, storage: SplashStorage): Splash {
  const doc = root.ownerDocument;
  const list = el(doc, 'div', { className: 'splash-list', id: 'splashList' });
  const status = el(doc, 'div', { className: 'status splash-status', id: 'splashStatus' });
  const newButton = button(doc, '+ New project', () => {
    storage.createProject(newProjectName(storage.loadHub().projects.length));
  }, { id: 'newProject' });
  const importButton = button(doc, 'Import project…', () => storage.pickImport(), { id: 'importProject' });
  const column = el(doc, 'div', { className: 'splash-column' },
    el(doc, 'h1', { className: 'splash-heading' }, 'Barsmith'),
    el(doc, 'p', { className: 'splash-line' }, 'Multi-output test pattern generator'),
    line(doc, newButton, importButton),
    list,
    status,
  );
  root.replaceChildren(column);

  function projectRow(entry: HubEntry): HTMLElement {
    const name = el(doc, 'input', { type: 'text', className: 'splash-name' });
    name.value = entry.name ?? '';
    name.addEventListener('input', () => storage.renameProject(entry.id, name.value));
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
        button(doc, '▶ Open', () => storage.openProject(entry.id)),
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

  return { list, status, newButton, importButton, renderSplashList };
}
