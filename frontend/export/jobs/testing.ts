// Stand-ins for the jobs' surroundings: a project, the editor's getters and
// recording encoders, for tests of what each button makes.
import { downloadedOutcome, normalizeState, type OutputRecord, type SaveOutcome, type SurfaceRecord, type State } from '../../project/index';
import { RecordingContext } from '../../render/testing/recordingContext';
import type { Mp4Request, Mp4Result } from '../video/index';
import type { ZipEntry } from '../zip/index';
import type { ExportDeps, ExportSink } from './jobs';

/** The file-name sanitiser's rule, for names in tests. */
export const sanitise = (text: string) => (text ? text : 'card').replace(/[^A-Za-z0-9_-]+/g, '_');

/** A stored surface; its card is completed when the state is normalised. */
export function surface(id: number, label: string, w: number, h: number, extra: Partial<SurfaceRecord> = {}, card: Record<string, unknown> = {}): SurfaceRecord {
  return { id, label, x: 0, y: 0, w, h, color: '#ffffff', include: true, card: card as SurfaceRecord['card'], ...extra };
}

export function projectState(outputs: Partial<OutputRecord>[], fields: Record<string, unknown> = {}): State {
  return normalizeState({ mode: 'project', ...fields, project: { outputs } });
}

export interface Recorded {
  saved: [string, number][];
  statuses: string[];
  progress: number[];
  pngs: { width: number; height: number; texts: string[]; rc: RecordingContext }[];
  clips: { request: Mp4Request; rc: RecordingContext }[];
  zipPaths: string[];
}

export interface FakeDepsOptions {
  activeOutput?: OutputRecord | null;
  editing?: SurfaceRecord | null;
  playhead?: number;
  mp4Bytes?: number;
  /** Encodes the beep when asked (a platform with AAC). */
  aac?: boolean;
  /** Replaces the MP4 encoder. */
  exportMP4?: ExportDeps['exportMP4'];
  /** What each hand-off comes to, in turn (a browser download when none is left). */
  outcomes?: SaveOutcome[];
}

export function fakeDeps(state: State, options: FakeDepsOptions = {}): { deps: ExportDeps; sink: ExportSink; rec: Recorded } {
  const rec: Recorded = { saved: [], statuses: [], progress: [], pngs: [], clips: [], zipPaths: [] };
  const deps: ExportDeps = {
    state,
    activeOutput: () => options.activeOutput ?? null,
    editingSurface: () => options.editing ?? null,
    resolveActiveCard: () => (options.editing ? { ...options.editing.card, width: options.editing.w, height: options.editing.h, fps: state.fps, duration: state.duration, countDown: state.countDown, timecodeStart: state.timecodeStart } : state),
    playhead: () => options.playhead ?? 0,
    saveBlob: async (blob, name) => {
      rec.saved.push([name, blob.size]);
      return options.outcomes?.shift() ?? downloadedOutcome;
    },
    safeFileName: sanitise,
    async exportPNG(width, height, draw) {
      const rc = new RecordingContext();
      draw(rc as unknown as CanvasRenderingContext2D);
      const texts = rc.calls.filter((c) => c.op === 'fillText').map((c) => String(c.args[0]));
      rec.pngs.push({ width, height, texts, rc });
      return new Blob([new Uint8Array(1000)]);
    },
    exportMP4: options.exportMP4 ?? (async (request, onProgress): Promise<Mp4Result> => {
      const rc = new RecordingContext();
      request.draw(rc as unknown as CanvasRenderingContext2D, 0, request.width - (request.width % 2), request.height - (request.height % 2));
      rec.clips.push({ request, rc });
      onProgress?.(0.5);
      const audio = request.withBeep && Boolean(options.aac);
      return { blob: new Blob([new Uint8Array(options.mp4Bytes ?? 3_200_000)]), audio, audioSkipped: request.withBeep && !audio };
    }),
    async zipFiles(entries: readonly ZipEntry[]) {
      rec.zipPaths = entries.map((e) => e.path);
      return new Blob([new Uint8Array(2_000_000)]);
    },
  };
  const sink: ExportSink = { status: (text) => rec.statuses.push(text), progress: (f) => rec.progress.push(f) };
  return { deps, sink, rec };
}
