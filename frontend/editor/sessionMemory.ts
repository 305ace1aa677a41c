// Where the editor is: the open project and what of it is shown. Kept in
// session storage, which outlives a lost display process (the host loads the
// page again in the same window) but not the program: a new run starts at
// the projects splash, as always.
import { currentProjectId } from '../project';
import { editor } from './editorState';

export const sessionKey = 'barsmith-session-v1';

type Id = number | null;

export interface WhereWeAre {
  projectId: string | null;
  activeOutputId: Id;
  editingSurfaceId: Id;
  selectedOutputId: Id;
  selectedSurfaceId: Id;
}

function sessionStore(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null; // storage disabled
  }
}

/** Notes where the editor is now; called whenever the view changes or the project closes. */
export function rememberWhereWeAre(): void {
  // Stored under the record's own word for a surface, as every stored record is.
  const where = {
    projectId: currentProjectId(),
    activeOutputId: editor.activeOutputId,
    editingScreenId: editor.editingSurfaceId,
    selectedOutputId: editor.selectedOutputId,
    selectedScreenId: editor.selectedSurfaceId,
  };
  try {
    sessionStore()?.setItem(sessionKey, JSON.stringify(where));
  } catch {
    // A refused write only means nothing is restored after a loss.
  }
}

const idOf = (value: unknown): Id => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** Where the editor was when the page was last shown, read back; null when nothing usable was kept. */
export function recallWhereWeWere(text: string | null = sessionStore()?.getItem(sessionKey) ?? null): WhereWeAre | null {
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!parsed || typeof parsed !== 'object') return null;
  const record = parsed as Record<string, unknown>;
  return {
    projectId: typeof record.projectId === 'string' && record.projectId !== '' ? record.projectId : null,
    activeOutputId: idOf(record.activeOutputId),
    editingSurfaceId: idOf(record.editingScreenId),
    selectedOutputId: idOf(record.selectedOutputId),
    selectedSurfaceId: idOf(record.selectedScreenId),
  };
}
