// Where the later editor modules plug in: the lists, the preview, the
// exports and the NDI client register their operations here at start-up.
// Until one registers, its slot does nothing (a list stays empty, a button
// does nothing) rather than pretending to work.
import type { NdiClientRecord, ScreenRecord } from '../project';

export type { NdiClientRecord };

/** A picture of width × height drawn by `draw`, as a PNG (none when it cannot be encoded). */
export type ExportPng = (width: number, height: number, draw: (context: CanvasRenderingContext2D) => void) => Promise<Blob | null>;
export type ExportMp4 = (request: unknown, onProgress?: (fraction: number) => void) => Promise<unknown>;

export interface EditorSeams {
  /** Rebuild one list from the model. */
  renderSplashList(): void;
  renderOutputList(): void;
  renderScreenList(): void;
  renderOverlayList(): void;
  /** Writes a surface's x, y, w, h into its row without rebuilding the list. */
  syncScreenFields(screen: ScreenRecord): void;
  /** "+ Text" and a picked "+ Logo" file. */
  addTextOverlay(): void;
  addLogoOverlay(file: File): void;
  /** The preview pointer handling and the transport (start-up step 3). */
  bindPreview(): void;
  /** The export buttons' handlers (start-up step 3). */
  bindExports(): void;
  /** True while an export runs: the preview then neither advances, draws nor beeps. */
  isExporting(): boolean;
  /** The render loop (start-up step 7). */
  startRenderLoop(): void;
  /** The NDI client (start-up step 6) and its re-sync after every save, open and close. */
  initNdiClient(record: NdiClientRecord): void;
  syncNdiSenders(): void;
  /** The export routines the automation hook exposes, once the exports are built. */
  exportPNG: ExportPng | undefined;
  exportMP4: ExportMp4 | undefined;
}

const nothing = () => {};

export const seams: EditorSeams = {
  renderSplashList: nothing,
  renderOutputList: nothing,
  renderScreenList: nothing,
  renderOverlayList: nothing,
  syncScreenFields: nothing,
  addTextOverlay: nothing,
  addLogoOverlay: nothing,
  bindPreview: nothing,
  bindExports: nothing,
  isExporting: () => false,
  startRenderLoop: nothing,
  initNdiClient: nothing,
  syncNdiSenders: nothing,
  exportPNG: undefined,
  exportMP4: undefined,
};

/** Registers a module's operations (any subset); call before `startEditor`. */
export function registerSeams(next: Partial<EditorSeams>): void {
  Object.assign(seams, next);
}
