// The eleven export jobs: what each button draws, at which size and time,
// under which file name, and the status texts it leaves.
import {
  deriveSurfaceCard, drawOutputMap, drawProjectCanvas, isDelivered, num, outcomeText, projectCanvasSize, savedAs, stoppedText,
} from '../../project/index';
import type { CanvasSubject, OutputRecord, SaveOutcome, SurfaceRecord, State } from '../../project/index';
import { renderCard, type Card } from '../../render/index';
import { isMovFormat, type ClipFormat, type HostFile, type MovFormat, type MovResult, type Mp4Request, type Mp4Result } from '../video/index';
import type { ZipEntry } from '../zip/index';
import { exportPNG as platformPNG } from './exportPNG';
import { assertAllDrawable, assertDrawable } from './limits';
import {
  cardClipTail, cardMp4Name, cardPngName, cardsZipped, encodingOf, filesSaved, mapClipTail, mapMp4Name, mapMp4Saved,
  mapPngName, mp4Saved, projectMp4Name, projectMp4Saved, projectPngName, statusTexts, stillsSaved, zipName,
} from './names';
import { ZipPaths } from './zipPaths';

/** What the jobs read from the editor and hand their files to. */
export interface ExportDeps {
  state: State;
  /** The open output, if any. */
  activeOutput(): OutputRecord | null | undefined;
  /** The surface whose card is being edited, if any. */
  editingSurface(): SurfaceRecord | null | undefined;
  /** The card of the card view: the edited surface's effective card, else the state record itself. */
  resolveActiveCard(): Card;
  /** The preview's time in seconds; it stands still while an export runs. */
  playhead(): number;
  /** Hands a finished file to the user; resolves with what became of it (the save dialog's answer). */
  saveBlob(blob: Blob | HostFile, fileName: string): Promise<SaveOutcome>;
  safeFileName(text: string): string;
  exportPNG?: (width: number, height: number, draw: (context: CanvasRenderingContext2D) => void) => Promise<Blob | null>;
  exportMP4(request: Mp4Request, onProgress?: (fraction: number) => void): Promise<Mp4Result>;
  /** The clip format chosen in the panel ("mp4" where there is no choice). */
  clipFormat?(): ClipFormat;
  /** HAP and ProRes clips, written by the desktop host. */
  exportMOV?(request: Mp4Request, format: MovFormat, onProgress?: (fraction: number) => void): Promise<MovResult>;
  zipFiles(entries: readonly ZipEntry[], options?: { signal?: AbortSignal }): Promise<Blob>;
}

/** Where the jobs report: the panel's status line and progress bar. */
export interface ExportSink {
  status(text: string): void;
  progress(fraction: number): void;
}

export const exportButtonIds = [
  'exportPng', 'exportMp4',
  'exportMapPng', 'exportMapMp4', 'exportCardsPng', 'exportCardsMp4',
  'exportProjectPng', 'exportProjectMp4', 'exportOutputsPng', 'exportOutputsMp4', 'exportAllCardsZip',
] as const;

export type ExportButtonId = (typeof exportButtonIds)[number];

/** One run of a job: `signal` aborts it (the Cancel button). */
export interface ExportRun {
  signal: AbortSignal;
}
export type ExportJob = (run?: ExportRun) => Promise<void>;

const uncancelled: ExportRun = { signal: new AbortController().signal };

const noOptions = {};

const ticked = (surface: SurfaceRecord) => surface.include !== false;
const flashes = (surface: SurfaceRecord) => Boolean(surface.card?.syncFlash);

/** The same card with the four moving parts off, for the archive's static stills. */
export function cleanCard(card: Card): Card {
  return { ...card, animation: 'none', showCounter: false, showMotion: false, syncFlash: false };
}

export function makeExportJobs(deps: ExportDeps, sink: ExportSink): Record<ExportButtonId, ExportJob> {
  const { state, safeFileName: safe } = deps;
  const timing = () => ({ fps: state.fps, duration: state.duration });
  const format = () => deps.clipFormat?.() ?? 'mp4';
  // A QuickTime clip is named and spoken of as such; everything else as before.
  const clipName = (name: string) => (isMovFormat(format()) ? name.replace(/\.mp4$/, '.mov') : name);
  const clipText = (text: string) => (isMovFormat(format()) ? text.replace(/MP4/g, 'MOV') : text);

  async function still(signal: AbortSignal, subject: CanvasSubject, width: number, height: number, draw: (context: CanvasRenderingContext2D) => void): Promise<Blob> {
    assertDrawable(subject, width, height);
    const blob = await (deps.exportPNG ?? platformPNG)(width, height, draw);
    signal.throwIfAborted();
    if (!blob) throw new Error(`No PNG could be made at ${width}×${height}.`);
    return blob;
  }

  async function clip(signal: AbortSignal, subject: CanvasSubject, width: number, height: number, withBeep: boolean, draw: Mp4Request['draw'], onProgress: (f: number) => void): Promise<Mp4Result | MovResult> {
    assertDrawable(subject, width, height);
    const request = { width, height, fps: state.fps, duration: state.duration, withBeep, draw, signal };
    const chosen = format();
    const result = isMovFormat(chosen) && deps.exportMOV ? await deps.exportMOV(request, chosen, onProgress) : await deps.exportMP4(request, onProgress);
    signal.throwIfAborted();
    return result;
  }

  /** Hands one file over, unless the export was cancelled first; resolves with the user's answer. */
  function handOver(signal: AbortSignal, blob: Blob | HostFile, fileName: string): Promise<SaveOutcome> {
    signal.throwIfAborted();
    return deps.saveBlob(blob, fileName);
  }

  /**
   * Makes `count` files one after another, handing each over and waiting for
   * its answer before the next is made: a cancelled or failed save asks
   * nothing more and says how many were saved. Returns the final status.
   */
  async function eachFile(
    signal: AbortSignal, count: number, what: string, make: (index: number) => Promise<[Blob | HostFile, string]>, delivered: (index: number) => void = () => {},
  ): Promise<string> {
    for (let index = 0; index < count; index++) {
      const [blob, fileName] = await make(index);
      const outcome = await handOver(signal, blob, fileName);
      if (!isDelivered(outcome)) return stoppedText(outcome, index, count, what);
      delivered(index);
    }
    return filesSaved(count, what);
  }

  function openOutput(): OutputRecord {
    const output = deps.activeOutput();
    if (!output) throw new Error('No output is open.');
    return output;
  }

  const outputSize = (output: OutputRecord) => [num(output.width), num(output.height)] as const;

  async function mapPng(signal: AbortSignal, output: OutputRecord): Promise<[Blob, string]> {
    const [width, height] = outputSize(output);
    const t = deps.playhead();
    const blob = await still(signal, 'Output', width, height, (c) => drawOutputMap(c, state, output, t, noOptions));
    return [blob, mapPngName(safe, output.name, width, height)];
  }

  async function mapMp4(signal: AbortSignal, output: OutputRecord, onProgress: (f: number) => void): Promise<[Mp4Result | MovResult, string]> {
    const [width, height] = outputSize(output);
    const draw: Mp4Request['draw'] = (c, t, w, h) => drawOutputMap(c, state, { ...output, width: w, height: h }, t, noOptions);
    const result = await clip(signal, 'Output', width, height, output.screens.some(flashes), draw, onProgress);
    return [result, clipName(mapMp4Name(safe, output.name, width, height, timing()))];
  }

  async function cardMp4(signal: AbortSignal, card: Card, label: string | null, onProgress: (f: number) => void): Promise<[Mp4Result | MovResult, string]> {
    const width = num(card.width), height = num(card.height);
    const draw: Mp4Request['draw'] = (c, t, w, h) => renderCard(c, { ...card, width: w, height: h }, t, noOptions);
    const result = await clip(signal, 'Card', width, height, Boolean(card.syncFlash), draw, onProgress);
    return [result, clipName(cardMp4Name(safe, label, width, height, timing()))];
  }

  const editedLabel = () => {
    const surface = deps.editingSurface();
    return surface ? surface.label ?? '' : null;
  };

  return {
    async exportPng({ signal } = uncancelled) {
      const card = deps.resolveActiveCard();
      const width = num(card.width), height = num(card.height);
      const t = deps.playhead();
      const blob = await still(signal, 'Card', width, height, (c) => renderCard(c, card, t, noOptions));
      const fileName = cardPngName(safe, editedLabel(), width, height);
      sink.status(outcomeText(await handOver(signal, blob, fileName), fileName, savedAs(stillsSaved.png)));
    },

    async exportMp4({ signal } = uncancelled) {
      sink.status(statusTexts.encoding);
      const [result, fileName] = await cardMp4(signal, deps.resolveActiveCard(), editedLabel(), sink.progress);
      const outcome = await handOver(signal, result.blob, fileName);
      sink.status(clipText(outcomeText(outcome, fileName, (name) => mp4Saved(result.blob.size, cardClipTail(result), name))));
    },

    async exportMapPng({ signal } = uncancelled) {
      const [blob, fileName] = await mapPng(signal, openOutput());
      sink.status(outcomeText(await handOver(signal, blob, fileName), fileName, savedAs(stillsSaved.mapPng)));
    },

    async exportMapMp4({ signal } = uncancelled) {
      const output = openOutput();
      sink.status(statusTexts.encodingMap);
      const [result, fileName] = await mapMp4(signal, output, sink.progress);
      const outcome = await handOver(signal, result.blob, fileName);
      sink.status(clipText(outcomeText(outcome, fileName, (name) => mapMp4Saved(result.blob.size, mapClipTail(result), name))));
    },

    async exportCardsPng({ signal } = uncancelled) {
      const surfaces = openOutput().screens.filter(ticked);
      if (surfaces.length === 0) return sink.status(statusTexts.noTicked);
      assertAllDrawable('Card', surfaces.map((s) => [num(s.w), num(s.h)]));
      const t = deps.playhead();
      sink.status(await eachFile(signal, surfaces.length, 'card PNG', async (index) => {
        const surface = surfaces[index]!;
        const card = deriveSurfaceCard(state, surface);
        const width = num(surface.w), height = num(surface.h);
        const blob = await still(signal, 'Card', width, height, (c) => renderCard(c, card, t, noOptions));
        return [blob, cardPngName(safe, surface.label ?? '', width, height)];
      }, (index) => sink.progress((index + 1) / surfaces.length)));
    },

    async exportCardsMp4({ signal } = uncancelled) {
      const surfaces = openOutput().screens.filter(ticked);
      if (surfaces.length === 0) return sink.status(statusTexts.noTicked);
      assertAllDrawable('Card', surfaces.map((s) => [num(s.w), num(s.h)]));
      sink.status(await eachFile(signal, surfaces.length, clipText('card MP4'), async (index) => {
        const surface = surfaces[index]!;
        sink.status(encodingOf(index, surfaces.length, surface.label ?? ''));
        const [result, fileName] = await cardMp4(signal, deriveSurfaceCard(state, surface), surface.label ?? '', (f) => sink.progress((index + f) / surfaces.length));
        return [result.blob, fileName];
      }));
    },

    async exportProjectPng({ signal } = uncancelled) {
      const [width, height] = projectCanvasSize(state);
      const t = deps.playhead();
      const blob = await still(signal, 'Project', width, height, (c) => drawProjectCanvas(c, state, t, noOptions));
      const fileName = projectPngName(width, height);
      sink.status(outcomeText(await handOver(signal, blob, fileName), fileName, savedAs(stillsSaved.projectPng)));
    },

    async exportProjectMp4({ signal } = uncancelled) {
      const [width, height] = projectCanvasSize(state);
      const withBeep = state.project.outputs.some((o) => o.screens.some(flashes));
      sink.status(statusTexts.encodingProject);
      // Drawn at the canvas's own size: an odd side loses its last row or column.
      const result = await clip(signal, 'Project', width, height, withBeep, (c, t) => drawProjectCanvas(c, state, t, noOptions), sink.progress);
      const fileName = clipName(projectMp4Name(width, height, timing()));
      const outcome = await handOver(signal, result.blob, fileName);
      sink.status(clipText(outcomeText(outcome, fileName, (name) => projectMp4Saved(result.blob.size, mapClipTail(result), name))));
    },

    async exportOutputsPng({ signal } = uncancelled) {
      const outputs = [...state.project.outputs];
      assertAllDrawable('Output', outputs.map(outputSize));
      sink.status(await eachFile(signal, outputs.length, 'output PNG', (index) => mapPng(signal, outputs[index]!),
        (index) => sink.progress((index + 1) / outputs.length)));
    },

    async exportOutputsMp4({ signal } = uncancelled) {
      const outputs = [...state.project.outputs];
      assertAllDrawable('Output', outputs.map(outputSize));
      sink.status(await eachFile(signal, outputs.length, clipText('output MP4'), async (index) => {
        const output = outputs[index]!;
        sink.status(encodingOf(index, outputs.length, output.name ?? ''));
        const [result, fileName] = await mapMp4(signal, output, (f) => sink.progress((index + f) / outputs.length));
        return [result.blob, fileName];
      }));
    },

    async exportAllCardsZip({ signal } = uncancelled) {
      const all = state.project.outputs.flatMap((output) => output.screens.map((surface) => ({ output, surface })));
      if (all.length === 0) return sink.status(statusTexts.noSurfaces);
      assertAllDrawable('Card', all.map(({ surface }) => [num(surface.w), num(surface.h)]));
      const paths = new ZipPaths(safe);
      const entries: ZipEntry[] = [];
      for (const { output, surface } of all) {
        const card = cleanCard(deriveSurfaceCard(state, surface));
        const width = num(card.width), height = num(card.height);
        const blob = await still(signal, 'Card', width, height, (c) => renderCard(c, card, 0, noOptions));
        entries.push({ path: paths.take(output.name ?? '', surface.label ?? '', width, height), blob });
        sink.progress(entries.length / all.length);
      }
      sink.status(statusTexts.zipping);
      const zip = await deps.zipFiles(entries, { signal });
      const outcome = await handOver(signal, zip, zipName);
      sink.status(outcomeText(outcome, zipName, (name) => cardsZipped(all.length, zip.size, name)));
    },
  };
}
