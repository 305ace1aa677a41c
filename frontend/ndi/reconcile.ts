// Which host senders to stop, start and keep so that the active senders
// match the sources the open project asks for.
import type { WantedSource } from './sources';

/** What the reconciling needs to know of an active sender. */
export interface RunningSender {
  w: number;
  h: number;
  name: string;
  fps: number;
}

export type SenderStep =
  | { kind: 'stop'; id: string }
  | { kind: 'start'; source: WantedSource }
  /** Its size, name or the frame rate changed: stopped, then started again in its place. */
  | { kind: 'restart'; source: WantedSource }
  /** Same id, size, name and rate: only what it draws may have changed. */
  | { kind: 'keep'; source: WantedSource };

/**
 * The steps, in order: every active sender no longer wanted is stopped, then
 * each wanted source in its order is kept, started or restarted.
 */
export function reconcileSenders(active: ReadonlyMap<string, RunningSender>, wanted: readonly WantedSource[], fps: number): SenderStep[] {
  const steps: SenderStep[] = [];
  const wantedIds = new Set(wanted.map((source) => source.id));
  for (const id of active.keys()) if (!wantedIds.has(id)) steps.push({ kind: 'stop', id });
  for (const source of wanted) {
    const running = active.get(source.id);
    if (running && running.w === source.w && running.h === source.h && running.name === source.name && running.fps === fps) {
      steps.push({ kind: 'keep', source });
      continue;
    }
    steps.push({ kind: running ? 'restart' : 'start', source });
  }
  return steps;
}
