// Which list is rebuilt after which change. Renaming a project rebuilds
// nothing (the list keeps its order until the next rebuild).
import type { EditorMode } from '../preview/types';

export type ListName = 'splash' | 'outputs' | 'surfaces' | 'overlays';

export type ListEvent =
  | 'startup' | 'showSplash' | 'duplicateProject' | 'deleteProject' | 'renameProject'
  | 'updateView' | 'refreshControls' | 'loadState'
  | 'addOutput' | 'duplicateOutput' | 'deleteOutput' | 'importOutput'
  | 'addScreen' | 'duplicateScreen' | 'deleteScreen'
  | 'outputSelected' | 'screenSelected' | 'overlaySelected' | 'outputDragReleased'
  | 'overlayAdded' | 'overlayRemoved';

const table: Record<ListName, readonly ListEvent[]> = {
  splash: ['startup', 'showSplash', 'duplicateProject', 'deleteProject'],
  outputs: ['startup', 'loadState', 'addOutput', 'duplicateOutput', 'deleteOutput', 'importOutput', 'outputSelected', 'outputDragReleased'],
  surfaces: ['startup', 'addScreen', 'duplicateScreen', 'deleteScreen', 'screenSelected'],
  overlays: ['startup', 'updateView', 'refreshControls', 'overlayAdded', 'overlayRemoved', 'overlaySelected'],
};

/**
 * The lists an event rebuilds. `updateView` also rebuilds the outputs list in
 * project mode and the surfaces list in map mode; selection events count only
 * when the selection actually changed (the caller checks).
 */
export function listsToRebuild(event: ListEvent, mode?: EditorMode): ListName[] {
  const lists = (Object.keys(table) as ListName[]).filter((list) => table[list].includes(event));
  if (event === 'updateView' && mode === 'project') lists.push('outputs');
  if (event === 'updateView' && mode === 'map') lists.push('surfaces');
  return lists;
}
