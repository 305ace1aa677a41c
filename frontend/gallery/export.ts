// Developer page: runs the export jobs with the real encoders, keeping the
// files in the page instead of saving them, and draws what each file should
// hold so a test can compare.
import {
  cleanCard, exportMP4, exportPNG, makeExportJobs, zipFiles, type ExportButtonId, type ExportDeps, type Mp4Request,
} from '../export/index';
import {
  deriveSurfaceCard, downloadedOutcome, drawOutputMap, drawProjectCanvas, loadState, projectCanvasSize, state, type OutputRecord, type SurfaceRecord,
} from '../project/index';
import { renderCard, timecodeAt, type Card } from '../render/index';

interface RunOptions { outputId?: number; surfaceId?: number; playhead?: number }
export type DrawSpec =
  | { kind: 'card'; t: number; surfaceId?: number; width?: number; height?: number; clean?: boolean }
  | { kind: 'map'; outputId: number; t: number; width?: number; height?: number }
  | { kind: 'project'; t: number };

const safe = (text: string) => (text ? text : 'card').replace(/[^A-Za-z0-9_-]+/g, '_');

function findSurface(id: number | undefined): { output: OutputRecord; surface: SurfaceRecord } | null {
  for (const output of state.project.outputs) for (const surface of output.screens) if (surface.id === id) return { output, surface };
  return null;
}

const outputById = (id: number | undefined) => state.project.outputs.find((o) => o.id === id) ?? null;

function base64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function cardOf(surfaceId: number | undefined): Card {
  const found = findSurface(surfaceId);
  return found ? deriveSurfaceCard(state, found.surface) : state;
}

/** The RGBA pixels the drawing of spec gives on a canvas of its size. */
function drawn(spec: DrawSpec): ImageData {
  let width: number, height: number, paint: (c: CanvasRenderingContext2D) => void;
  if (spec.kind === 'card') {
    const base = spec.clean ? cleanCard(cardOf(spec.surfaceId)) : cardOf(spec.surfaceId);
    const card = { ...base, width: spec.width ?? base.width, height: spec.height ?? base.height };
    [width, height] = [card.width, card.height];
    paint = (c) => renderCard(c, card, spec.t, {});
  } else if (spec.kind === 'map') {
    const o = outputById(spec.outputId)!;
    const output = { ...o, width: spec.width ?? o.width, height: spec.height ?? o.height };
    [width, height] = [output.width, output.height];
    paint = (c) => drawOutputMap(c, state, output, spec.t, {});
  } else {
    [width, height] = projectCanvasSize(state);
    paint = (c) => drawProjectCanvas(c, state, spec.t, {});
  }
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d')!;
  paint(context);
  return context.getImageData(0, 0, width, height);
}

const harness = {
  load(raw: unknown) { loadState(raw); },

  /** Runs one button's job; returns its status texts, progress values and files. */
  async run(id: ExportButtonId, options: RunOptions = {}) {
    const files: { name: string; blob: Blob }[] = [];
    const statuses: string[] = [];
    const progress: number[] = [];
    const deps: ExportDeps = {
      state,
      activeOutput: () => outputById(options.outputId) ?? findSurface(options.surfaceId)?.output ?? null,
      editingSurface: () => findSurface(options.surfaceId)?.surface ?? null,
      resolveActiveCard: () => cardOf(options.surfaceId),
      playhead: () => options.playhead ?? 0,
      saveBlob: async (blob, name) => {
        if (!(blob instanceof Blob)) throw new Error('the gallery takes only files of the page');
        files.push({ name, blob });
        return downloadedOutcome;
      },
      safeFileName: safe,
      exportPNG,
      exportMP4,
      zipFiles,
    };
    const started = performance.now();
    let error: string | null = null;
    try {
      await makeExportJobs(deps, { status: (t) => statuses.push(t), progress: (f) => progress.push(f) })[id]();
    } catch (e) {
      error = e instanceof Error ? e.message : String(e);
    }
    const ms = performance.now() - started;
    const out = [];
    for (const f of files) out.push({ name: f.name, type: f.blob.type, base64: base64(new Uint8Array(await f.blob.arrayBuffer())) });
    return { statuses, progress, error, ms, files: out };
  },

  /** The message exportMP4 fails with for this request, or null. */
  async mp4Error(request: Omit<Mp4Request, 'draw'>): Promise<string | null> {
    try {
      await exportMP4({ ...request, draw: () => {} });
      return null;
    } catch (e) {
      return e instanceof Error ? e.message : String(e);
    }
  },

  /** How many bytes of the PNG's pixels differ from the drawing (-1 when the sizes differ). */
  async pngDiff(png64: string, spec: DrawSpec): Promise<number> {
    const bytes = Uint8Array.from(atob(png64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const expected = drawn(spec);
    if (bitmap.width !== expected.width || bitmap.height !== expected.height) return -1;
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext('2d')!;
    context.drawImage(bitmap, 0, 0);
    const actual = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let differing = 0;
    for (let i = 0; i < actual.length; i++) if (actual[i] !== expected.data[i]) differing++;
    return differing;
  },

  /** The timecode the card shows at time t. */
  timecode(t: number, surfaceId?: number): string {
    return timecodeAt(t, cardOf(surfaceId));
  },

  /** The drawing as RGB bytes, base64, for comparing with decoded video frames. */
  drawnRgb(spec: DrawSpec): string {
    const { data } = drawn(spec);
    const rgb = new Uint8Array((data.length / 4) * 3);
    for (let i = 0, j = 0; i < data.length; i += 4, j += 3) { rgb[j] = data[i]!; rgb[j + 1] = data[i + 1]!; rgb[j + 2] = data[i + 2]!; }
    return base64(rgb);
  },
};

declare global { interface Window { exportHarness: typeof harness } }
window.exportHarness = harness;
document.body.dataset.ready = 'true';
