// Runs one fuzzed record the ways a file or the store brings it in: imported
// from the splash, imported into an open project, or found in the store at
// start-up. Then draws one frame of every mode and checks that nothing else
// in the store changed. Shared by the unit test and the long bench run.
import { renderCard, setTileFactory, type TileCanvas } from '../../render/index';
import { RecordingContext, RecordingTile } from '../../render/testing/recordingContext';
import { canvasTooLarge } from '../canvasLimits';
import { setImageDecoder } from '../images';
import { normalizeState, ProjectFormatError } from '../normalize';
import { drawOutputMap } from '../outputMap';
import { readOutput, readSurface } from '../outputSchema';
import { drawProjectCanvas, projectCanvasSize } from '../projectCanvas';
import { defaultCard, deriveSurfaceCard } from '../record';
import { isRecord } from '../serialize';
import { state } from '../state';
import { importFile, importMessages, type ImportContext, type ImportReport } from '../storage/importFile';
import { loadHub, readProject } from '../storage/hub';
import { migrateLegacyState } from '../storage/migrate';
import { createProject, currentProjectId, openFailedText, openProject, save, showSplash } from '../storage/session';
import { hubKey, projectKey, setStore, type KeyValueStore } from '../storage/store';
import { fuzzRecord, seededRandom, type FuzzRecord } from './fuzzRecords';

/** Which view the import was made from. */
type View = 'card' | 'map' | 'project';

/** An in-memory store (the storage tests' one needs Vitest; the bench runs without it). */
class MemoryStore implements KeyValueStore {
  readonly items = new Map<string, string>();
  getItem(key: string): string | null { return this.items.get(key) ?? null; }
  setItem(key: string, value: string): void { this.items.set(key, String(value)); }
  removeItem(key: string): void { this.items.delete(key); }
  json(key: string): unknown {
    const text = this.items.get(key);
    return text === undefined ? undefined : JSON.parse(text);
  }
}

export type Route = 'splash import' | 'import into an open project' | 'store at start-up';

export interface RunResult {
  route: Route;
  failures: string[];
  /** Milliseconds of the slowest frame, and how many frames were drawn. */
  slowestFrame: number;
  frames: number;
  /** Frames not drawn because no platform canvas holds their size (the program shows a message instead). */
  refusedSizes: number;
}

// A project that is not part of the run: nothing may change it.
const bystanderId = 'pkeep';
const bystanderEntry = { id: bystanderId, name: 'Keep', updatedAt: 1 };
const bystanderRecord = JSON.stringify({ title: 'KEEP', project: { outputs: [{ id: 1, name: 'OUTPUT 1', screens: [] }] } });
const targetId = 'pfuzz';

const allowedMessages = new Set<string>([...Object.values(importMessages), openFailedText]);
const isAllowedMessage = (text: string) =>
  allowedMessages.has(text) || /^Output ".*" imported( — see the Project page)?\.$/su.test(text) || /^Unknown file kind ".*"\.$/su.test(text);

/** Whether the importer may rightly call the file unreadable: it does not parse or cannot become its kind. */
function knownUnreadable(text: string): boolean {
  let parsed: unknown;
  try { parsed = JSON.parse(text); } catch { return true; }
  if (!isRecord(parsed)) return false;
  const data = parsed.data;
  // Nested deeper than the serialiser reaches: it could never be stored again.
  try { JSON.stringify(data); } catch { return true; }
  switch (parsed.kind) {
    case 'project':
      try { normalizeState(data); return false; } catch (error) { return error instanceof ProjectFormatError; }
    case 'output': {
      if (!isRecord(data)) return true;
      const surfaces = data.screens;
      return surfaces !== undefined && surfaces !== null && (!Array.isArray(surfaces) || !surfaces.every(isRecord));
    }
    case 'card':
      return !isRecord(data);
    default:
      return false;
  }
}

const canvas = { width: 64, height: 64 };

/** One frame of every mode of the open project, timed; throws what a frame throws. */
function drawEveryMode(t: number, result: RunResult): void {
  const frame = (size: [number, number], draw: (rc: RecordingContext) => void) => {
    // The program shows a message in place of a canvas no platform holds.
    if (canvasTooLarge(size[0], size[1]) !== null) {
      result.refusedSizes += 1;
      return;
    }
    const rc = new RecordingContext(canvas);
    const start = performance.now();
    draw(rc);
    result.slowestFrame = Math.max(result.slowestFrame, performance.now() - start);
    result.frames += 1;
    if (rc.depth !== 0) result.failures.push(`unbalanced save/restore (${rc.depth}) in a frame`);
  };
  frame([state.width, state.height], (rc) => renderCard(rc.asCanvas2D(), state, t));
  for (const output of state.project.outputs) {
    const view = readOutput(output);
    for (const surface of view.screens) {
      const s = readSurface(surface);
      frame([s.w, s.h], (rc) => renderCard(rc.asCanvas2D(), deriveSurfaceCard(state, surface), t));
    }
    frame([view.width, view.height], (rc) => drawOutputMap(rc.asCanvas2D(), state, output, t, { showSelection: true, selectedSurfaceId: view.screens[0]?.id, hitboxes: [] }));
  }
  frame(projectCanvasSize(state), (rc) => drawProjectCanvas(rc.asCanvas2D(), state, t, { hitboxes: [], selectedOutputId: 1 }));
}

function prototypeIsClean(): boolean {
  return Object.keys(Object.prototype).length === 0 && ({} as Record<string, unknown>).polluted === undefined
    && ({} as Record<string, unknown>).width === undefined;
}

/** Runs record `index` of the seed's sequence; never throws (a throw is a failure). */
export async function runRecord(seed: number, index: number): Promise<RunResult> {
  const record = fuzzRecord(seed, index);
  const rng = seededRandom(seed + index * 7919);
  const route: Route = (['splash import', 'import into an open project', 'store at start-up'] as const)[Math.floor(rng() * 3)]!;
  const result: RunResult = { route, failures: [], slowestFrame: 0, frames: 0, refusedSizes: 0 };
  const store = new MemoryStore();
  store.items.set(hubKey, JSON.stringify({ projects: [bystanderEntry] }));
  store.items.set(projectKey(bystanderId), bystanderRecord);
  const messages: string[] = [];
  let mode: View = 'card';
  let editing: typeof state.project.outputs[number]['screens'][number] | null = null;
  const previousStore = setStore(store);
  const previousDecoder = setImageDecoder(async () => ({ width: 1, height: 1 }) as never);
  const previousTiles = setTileFactory((w, h) => new RecordingTile(w, h) as unknown as TileCanvas);
  const context = (): ImportContext => ({
    cardOpen: mode === 'card', projectShown: mode === 'project', editingSurface: editing, confirm: async () => true,
  });
  const imported = (report: ImportReport | null) => { if (report) messages.push(report.message); };
  try {
    await runRoute(record, route, rng, store, (m, s) => { mode = m; editing = s; }, context, imported);
    for (const text of messages) {
      if (!isAllowedMessage(text)) result.failures.push(`unexpected message ${JSON.stringify(text.slice(0, 200))}`);
      if (text === importMessages.unreadable && route !== 'store at start-up' && !knownUnreadable(record.fileText)) {
        result.failures.push('a readable file was reported unreadable (an error inside the import)');
      }
    }
    if (currentProjectId() !== null) {
      drawEveryMode(rng() * state.duration, result);
      save();
    }
  } catch (error) {
    result.failures.push(`threw ${String(error).slice(0, 300)}`);
  } finally {
    try { showSplash(); } catch (error) { result.failures.push(`closing threw ${String(error).slice(0, 300)}`); }
    setTileFactory(previousTiles);
    setImageDecoder(previousDecoder);
    setStore(previousStore);
  }
  if (store.items.get(projectKey(bystanderId)) !== bystanderRecord) result.failures.push('another project\'s record changed');
  let hub: { projects?: unknown[] } | undefined;
  try { hub = store.json(hubKey) as typeof hub; } catch { hub = undefined; }
  const kept = hub?.projects?.find((e) => isRecord(e) && e.id === bystanderId);
  if (JSON.stringify(kept) !== JSON.stringify(bystanderEntry)) result.failures.push('another project\'s hub entry changed');
  for (const [key, text] of store.items) {
    if (key.startsWith('barsmith-proj-') && key !== projectKey(bystanderId)) {
      try { JSON.parse(text); } catch { if (key !== projectKey(targetId) || route !== 'store at start-up') result.failures.push(`${key} was written unreadable`); }
    }
  }
  if (!prototypeIsClean()) result.failures.push('Object.prototype was changed');
  return result;
}

async function runRoute(record: FuzzRecord, route: Route, rng: () => number, store: MemoryStore,
  setEditor: (mode: View, surface: typeof state.project.outputs[number]['screens'][number] | null) => void,
  context: () => ImportContext, imported: (report: ImportReport | null) => void): Promise<void> {
  const file = { name: 'barsmith-Fuzz.json', text: async () => record.fileText };
  switch (route) {
    case 'splash import':
      imported(await importFile(file, context()));
      return;
    case 'import into an open project': {
      createProject('Target');
      const mode = (['card', 'project', 'map'] as const)[Math.floor(rng() * 3)]!;
      let surface = null;
      if (mode === 'card' && rng() < 0.5) {
        state.project.outputs[0]!.screens.push({ id: 2, label: 'S/L', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', card: defaultCard() });
        surface = state.project.outputs[0]!.screens[0]!;
      }
      setEditor(mode, surface);
      imported(await importFile(file, context()));
      return;
    }
    case 'store at start-up': {
      // The project as an interrupted or foreign write left it, listed after the bystander.
      store.items.set(projectKey(targetId), record.dataText);
      const hub = JSON.stringify({ projects: [{ ...bystanderEntry }, { id: targetId, name: 'Fuzz', updatedAt: 2 }] });
      // Sometimes the hub too was cut short after the bystander's entry.
      const cut = hub.indexOf(targetId) - 8;
      store.items.set(hubKey, rng() < 0.3 ? hub.slice(0, cut + Math.floor(rng() * (hub.length - cut - 1))) : hub);
      migrateLegacyState();
      for (const entry of loadHub().projects) readProject(String(entry.id));
      if (openProject(targetId)) save();
      else imported({ line: 'splash', message: openFailedText });
      // "+ New project" on the splash that follows.
      showSplash();
      createProject('Next');
      return;
    }
  }
}
