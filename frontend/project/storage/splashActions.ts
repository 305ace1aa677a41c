// The splash's buttons that need more than one step: a new project, and a
// deletion that waits for the user's answer.
import { deleteProject, findEntry, loadHub } from './hub';
import { createProject, nextProjectName } from './session';

/** "+ New project": PROJECT n, opened at once. Returns its id. */
export function createNewProject(): string {
  return createProject(nextProjectName());
}

/** The deletion question for a project of that name. */
export function deleteQuestion(name: string): string {
  return `Delete project "${name}"? This cannot be undone.`;
}

/**
 * "✕" on a splash row: asks, waits for the answer (asynchronous in the
 * desktop host) and deletes only after a yes. Resolves with whether the
 * project was deleted; the caller rebuilds the list.
 */
export async function confirmDeleteProject(id: string, confirm: (question: string) => Promise<boolean>): Promise<boolean> {
  const name = findEntry(loadHub(), id)?.name ?? '';
  if (!(await confirm(deleteQuestion(name)))) return false;
  return deleteProject(id);
}
