// Normalisation: every stored or imported record becomes a complete state
// record before the program uses it.
import { readNumber, storedRate, storedTimecode, timingSchema, type CardSettings, type Overlay } from '../render/index';
import { decodeOverlayImages } from './images';
import { defaultCard, makeOutput, stateDefaults, type OutputRecord, type SurfaceRecord, type State } from './record';
import { isRecord, layOver } from './serialize';

/** A record that cannot become a project (the importer reports it as unreadable). */
export class ProjectFormatError extends Error {
  override name = 'ProjectFormatError';
}

/**
 * Refuses, before anything is changed, a record the model cannot hold:
 * not an object, a `project` without an `outputs` list, or outputs and
 * surfaces that are not records.
 */
function checkShape(raw: unknown): asserts raw is Record<string, unknown> {
  if (!isRecord(raw)) throw new ProjectFormatError('the record is not an object');
  if (raw.project === undefined || raw.project === null) {
    if (isRecord(raw.output)) checkSurfaces(raw.output.screens);
    return;
  }
  if (!isRecord(raw.project) || !Array.isArray(raw.project.outputs)) {
    throw new ProjectFormatError('the project has no outputs list');
  }
  for (const output of raw.project.outputs) {
    if (!isRecord(output)) throw new ProjectFormatError('an output is not a record');
    checkSurfaces(output.screens);
  }
}

function checkSurfaces(surfaces: unknown): void {
  if (surfaces === undefined || surfaces === null) return;
  if (!Array.isArray(surfaces) || !surfaces.every(isRecord)) {
    throw new ProjectFormatError('an output\'s surfaces are not a list of records');
  }
}

/**
 * A stored overlay list as the renderer needs it: a list of records. The
 * transient `img` and `_bbox` are never trusted from outside: a picture comes
 * only from decoding the overlay's data URL, a box only from drawing it (a
 * hand-edited `img` would make every frame fail to draw).
 */
function overlayList(stored: unknown): Overlay[] {
  if (!Array.isArray(stored)) return [];
  const list = (stored.every(isRecord) ? stored : stored.filter(isRecord)) as Array<Record<string, unknown>>;
  for (const overlay of list) {
    delete overlay.img;
    delete overlay._bbox;
  }
  return list as unknown as Overlay[];
}

/**
 * The card defaults with every stored field laid over them. A missing or
 * malformed `overlays` list or `layout` map (the renderer needs both) falls
 * back to an empty one.
 */
export function completeCard(stored: unknown): CardSettings {
  const card = layOver(defaultCard(), stored);
  card.overlays = overlayList(card.overlays);
  if (!isRecord(card.layout)) card.layout = {};
  return card;
}

/** Adds the factory value of every field an output lacks. */
function completeOutput(output: OutputRecord): void {
  const fields = output as unknown as Record<string, unknown>;
  for (const [key, value] of Object.entries(makeOutput(0, ''))) {
    if (fields[key] === undefined || (key === 'screens' && fields[key] === null)) fields[key] = value;
  }
}

/** Completes a surface's card and starts decoding its pictures. */
function completeSurface(surface: SurfaceRecord): void {
  surface.card = completeCard(surface.card);
  void decodeOverlayImages(surface.card.overlays);
}

/**
 * Project timing read as the renderer needs it: a positive frame rate (a
 * broadcast rate written more exactly, 29.97002997, becomes the 29.97 the
 * rate choice shows), a loop of at least one second and a start timecode.
 * Anything else (a hand-edited file) falls back.
 */
function sanitiseTiming(state: State): void {
  const { fps: fpsField, duration: durationField } = timingSchema;
  const fps = readNumber(state.fps, NaN);
  state.fps = fps > 0 ? storedRate(fps) : fpsField.default;
  state.timecodeStart = storedTimecode(state.timecodeStart);
  const duration = readNumber(state.duration, NaN);
  state.duration = Number.isNaN(duration) ? durationField.default : Math.max(durationField.min, duration);
}

/**
 * Builds a complete state record from any stored or imported record (which
 * may be empty). `project` is taken over as the same object and completed in
 * place. Throws ProjectFormatError, before touching anything, when the record
 * cannot be normalised.
 */
export function normalizeState(raw: unknown): State {
  checkShape(raw);
  const state = layOver(stateDefaults(), raw);
  const fields = state as unknown as Record<string, unknown>;

  state.overlays = overlayList(raw.overlays);
  state.layout = isRecord(raw.layout) ? { ...raw.layout } : {};
  state.project = isRecord(raw.project) ? (raw.project as unknown as State['project']) : { outputs: [] };

  if (isRecord(raw.output) && (raw.project === undefined || raw.project === null)) {
    state.project.outputs = [layOver(makeOutput(1, 'OUTPUT 1'), raw.output)];
  }
  delete fields.output;
  if (state.mode === 'map') state.mode = 'project';
  if (state.project.outputs.length === 0) state.project.outputs.push(makeOutput(1, 'OUTPUT 1'));

  for (const output of state.project.outputs) {
    completeOutput(output);
    for (const surface of output.screens) completeSurface(surface);
  }
  void decodeOverlayImages(state.overlays);
  sanitiseTiming(state);
  return state;
}
