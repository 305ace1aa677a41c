// The eleven export jobs: what each button draws, at which size and time,
// under which file name, and the status texts it leaves.
import { deriveSurfaceCard, drawOutputMap, drawProjectCanvas, num, projectCanvasSize } from '../../project/index';
import type { CanvasSubject, OutputRecord, ScreenRecord, State } from '../../project/index';
import { renderCard, type Card } from '../../render/index';
import type { Mp4Request, Mp4Result } from '../video/index';
import type { ZipEntry } from '../zip/index';
import { exportPNG as platformPNG } from './exportPNG';
import { assertAllDrawable, assertDrawable } from './limits';
import {
  cardClipTail, cardMp4Name, cardPngName, cardsZipped, encodingOf, filesSaved, mapClipTail, mapMp4Name, mapMp4Saved,
  mapPngName, mp4Saved, projectMp4Name, projectMp4Saved, projectPngName, statusTexts, zipName,
} from './names';
import { ZipPaths } from './zipPaths';

/** What the jobs read from the editor and hand their files to. */
export interface ExportDeps {
  state: State;
  /** The open output, if any. */
  activeOutput(): OutputRecord | null | undefined;
  /** The surface whose card is being edited, if any. */
  editingScreen(): ScreenRecord | null | undefined;
  /** The card of the card view: the edited surface's effective card, else the state record itself. */
  resolveActiveCard(): Card;
  /** The preview's time in seconds; it stands still while an export runs. */
  playhead(): number;
  saveBlob(blob: Blob, fileName: string): void;
  safeFileName(text: string): string;
  exportPNG?: (width: number, height: number, draw: (context: CanvasRenderingContext2D) => void) => Promise<Blob | null>;
  exportMP4(request: Mp4Request, onProgress?: (fraction: number) => void): Promise<Mp4Result>;
  zipFiles(entries: readonly ZipEntry[]): Promise<Blob>;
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
export type ExportJob = () => Promise<void>;

const noOptions = {};

const ticked = (screen: ScreenRecord) => screen.include !== false;
const flashes = (screen: ScreenRecord) => Boolean(screen.card?.syncFlash);

/** The same card with the four moving parts off, for the archive's static stills. */
export function cleanCard(card: Card): Card {
  return { ...card, animation: 'none', showCounter: false, showMotion: false, syncFlash: false };
}

export function makeExportJobs(deps: ExportDeps, sink: ExportSink): Record<ExportButtonId, ExportJob> {
  const { state, safeFileName: safe } = deps;
  const timing = () => ({ fps: state.fps, duration: state.duration });

  async function still(subject: CanvasSubject, width: number, height: number, draw: (context: CanvasRenderingContext2D) => void): Promise<Blob> {
    assertDrawable(subject, width, height);
    const blob = await (deps.exportPNG ?? platformPNG)(width, height, draw);
    if (!blob) throw new Error(`No PNG could be made at ${width}×${height}.`);
    return blob;
  }

  function request(subject: CanvasSubject, width: number, height: number, withBeep: boolean, draw: Mp4Request['draw']): Mp4Request {
    assertDrawable(subject, width, height);
    return { width, height, fps: state.fps, duration: state.duration, withBeep, draw };
  }

  function openOutput(): OutputRecord {
    const output = deps.activeOutput();
    if (!output) throw new Error('No output is open.');
    return output;
  }

  const outputSize = (output: OutputRecord) => [num(output.width), num(output.height)] as const;

  async function mapPng(output: OutputRecord): Promise<void> {
    const [width, height] = outputSize(output);
    const t = deps.playhead();
    const blob = await still('Output', width, height, (c) => drawOutputMap(c, state, output, t, noOptions));
    deps.saveBlob(blob, mapPngName(safe, output.name, width, height));
  }

  async function mapMp4(output: OutputRecord, onProgress: (f: number) => void): Promise<Mp4Result> {
    const [width, height] = outputSize(output);
    const result = await deps.exportMP4(
      request('Output', width, height, output.screens.some(flashes), (c, t, w, h) => drawOutputMap(c, state, { ...output, width: w, height: h }, t, noOptions)),
      onProgress,
    );
    deps.saveBlob(result.blob, mapMp4Name(safe, output.name, width, height, timing()));
    return result;
  }

  async function cardMp4(card: Card, label: string | null, onProgress: (f: number) => void): Promise<Mp4Result> {
    const width = num(card.width), height = num(card.height);
    const result = await deps.exportMP4(
      request('Card', width, height, Boolean(card.syncFlash), (c, t, w, h) => renderCard(c, { ...card, width: w, height: h }, t, noOptions)),
      onProgress,
    );
    deps.saveBlob(result.blob, cardMp4Name(safe, label, width, height, timing()));
    return result;
  }

  const editedLabel = () => {
    const screen = deps.editingScreen();
    return screen ? screen.label ?? '' : null;
  };

  return {
    async exportPng() {
      const card = deps.resolveActiveCard();
      const width = num(card.width), height = num(card.height);
      const t = deps.playhead();
      const blob = await still('Card', width, height, (c) => renderCard(c, card, t, noOptions));
      deps.saveBlob(blob, cardPngName(safe, editedLabel(), width, height));
      sink.status(statusTexts.png);
    },

    async exportMp4() {
      sink.status(statusTexts.encoding);
      const result = await cardMp4(deps.resolveActiveCard(), editedLabel(), sink.progress);
      sink.status(mp4Saved(result.blob.size, cardClipTail(result)));
    },

    async exportMapPng() {
      await mapPng(openOutput());
      sink.status(statusTexts.mapPng);
    },

    async exportMapMp4() {
      const output = openOutput();
      sink.status(statusTexts.encodingMap);
      const result = await mapMp4(output, sink.progress);
      sink.status(mapMp4Saved(result.blob.size, mapClipTail(result)));
    },

    async exportCardsPng() {
      const screens = openOutput().screens.filter(ticked);
      if (screens.length === 0) return sink.status(statusTexts.noTicked);
      assertAllDrawable('Card', screens.map((s) => [num(s.w), num(s.h)]));
      const t = deps.playhead();
      for (const [index, screen] of screens.entries()) {
        const card = deriveSurfaceCard(state, screen);
        const width = num(screen.w), height = num(screen.h);
        const blob = await still('Card', width, height, (c) => renderCard(c, card, t, noOptions));
        deps.saveBlob(blob, cardPngName(safe, screen.label ?? '', width, height));
        sink.progress((index + 1) / screens.length);
      }
      sink.status(filesSaved(screens.length, 'card PNG'));
    },

    async exportCardsMp4() {
      const screens = openOutput().screens.filter(ticked);
      if (screens.length === 0) return sink.status(statusTexts.noTicked);
      assertAllDrawable('Card', screens.map((s) => [num(s.w), num(s.h)]));
      for (const [index, screen] of screens.entries()) {
        sink.status(encodingOf(index, screens.length, screen.label ?? ''));
        await cardMp4(deriveSurfaceCard(state, screen), screen.label ?? '', (f) => sink.progress((index + f) / screens.length));
      }
      sink.status(filesSaved(screens.length, 'card MP4'));
    },

    async exportProjectPng() {
      const [width, height] = projectCanvasSize(state);
      const t = deps.playhead();
      const blob = await still('Project', width, height, (c) => drawProjectCanvas(c, state, t, noOptions));
      deps.saveBlob(blob, projectPngName(width, height));
      sink.status(statusTexts.projectPng);
    },

    async exportProjectMp4() {
      const [width, height] = projectCanvasSize(state);
      const withBeep = state.project.outputs.some((o) => o.screens.some(flashes));
      sink.status(statusTexts.encodingProject);
      // Drawn at the canvas's own size: an odd side loses its last row or column.
      const result = await deps.exportMP4(request('Project', width, height, withBeep, (c, t) => drawProjectCanvas(c, state, t, noOptions)), sink.progress);
      deps.saveBlob(result.blob, projectMp4Name(width, height, timing()));
      sink.status(projectMp4Saved(result.blob.size, mapClipTail(result)));
    },

    async exportOutputsPng() {
      const outputs = [...state.project.outputs];
      assertAllDrawable('Output', outputs.map(outputSize));
      for (const [index, output] of outputs.entries()) {
        await mapPng(output);
        sink.progress((index + 1) / outputs.length);
      }
      sink.status(filesSaved(outputs.length, 'output PNG'));
    },

    async exportOutputsMp4() {
      const outputs = [...state.project.outputs];
      assertAllDrawable('Output', outputs.map(outputSize));
      for (const [index, output] of outputs.entries()) {
        sink.status(encodingOf(index, outputs.length, output.name ?? ''));
        await mapMp4(output, (f) => sink.progress((index + f) / outputs.length));
      }
      sink.status(filesSaved(outputs.length, 'output MP4'));
    },

    async exportAllCardsZip() {
      const all = state.project.outputs.flatMap((output) => output.screens.map((screen) => ({ output, screen })));
      if (all.length === 0) return sink.status(statusTexts.noSurfaces);
      assertAllDrawable('Card', all.map(({ screen }) => [num(screen.w), num(screen.h)]));
      const paths = new ZipPaths(safe);
      const entries: ZipEntry[] = [];
      for (const { output, screen } of all) {
        const card = cleanCard(deriveSurfaceCard(state, screen));
        const width = num(card.width), height = num(card.height);
        const blob = await still('Card', width, height, (c) => renderCard(c, card, 0, noOptions));
        entries.push({ path: paths.take(output.name ?? '', screen.label ?? '', width, height), blob });
        sink.progress(entries.length / all.length);
      }
      sink.status(statusTexts.zipping);
      const zip = await deps.zipFiles(entries);
      deps.saveBlob(zip, zipName);
      sink.status(cardsZipped(all.length, zip.size));
    },
  };
}
