// What a step of history brought back into view: the output, surface or
// overlay whose record it changed, restored or removed. After undo the
// restored item is selected; where the step removed one, the item now at
// its place (or the last one) is.
import { state, type Change, type OutputRecord, type Path, type Snapshot } from '../project';

export interface StepFocus {
  outputId?: number;
  surfaceId?: number;
  overlayId?: number;
}

type WithId = { id?: unknown };

function idList(list: Snapshot): unknown[] {
  return Array.isArray(list) ? list.map((item: WithId | null) => item?.id) : [];
}

/** The id an undo or redo of a whole list brings into view: one it brought back, else its neighbour. */
function listFocus(shown: Snapshot, replaced: Snapshot): number | undefined {
  const now = idList(shown);
  const before = idList(replaced);
  const back = now.find((id) => !before.includes(id));
  if (back !== undefined) return back as number;
  const gone = before.findIndex((id) => !now.includes(id));
  if (gone < 0 || now.length === 0) return undefined;
  return now[Math.min(gone, now.length - 1)] as number;
}

function idAt(list: unknown, index: string | number | undefined): number | undefined {
  return Array.isArray(list) ? (list[Number(index)] as WithId | undefined)?.id as number | undefined : undefined;
}

function overlayFocus(overlays: unknown, rest: Path, shown: Snapshot, replaced: Snapshot): number | undefined {
  return rest.length === 0 ? listFocus(shown, replaced) : idAt(overlays, rest[0]);
}

function focusOfPlace(path: Path, shown: Snapshot, replaced: Snapshot): StepFocus | null {
  if (path[0] === 'overlays') return { overlayId: overlayFocus(state.overlays, path.slice(1), shown, replaced) };
  if (path[0] !== 'project' || path[1] !== 'outputs') return null;
  if (path.length === 2) return { outputId: listFocus(shown, replaced) };
  const output = state.project.outputs[Number(path[2])] as OutputRecord | undefined;
  if (!output) return null;
  const focus: StepFocus = { outputId: output.id };
  if (path[3] !== 'screens') return focus;
  if (path.length === 4) return { ...focus, surfaceId: listFocus(shown, replaced) };
  const surface = output.screens[Number(path[4])];
  if (!surface) return focus;
  focus.surfaceId = surface.id;
  if (path[5] === 'card' && path[6] === 'overlays') focus.overlayId = overlayFocus(surface.card.overlays, path.slice(7), shown, replaced);
  return focus;
}

/** The item a step of history (its change, as applied) brought into view; empty for card settings. */
export function focusOf(change: Change): StepFocus {
  const shownSide = change.kind === 'undo' ? 'before' : 'after';
  const replacedSide = change.kind === 'undo' ? 'after' : 'before';
  for (const patch of change.patches) {
    for (const entry of patch) {
      const focus = focusOfPlace(entry.path, entry[shownSide], entry[replacedSide]);
      if (focus) return focus;
    }
  }
  return {};
}
