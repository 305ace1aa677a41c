// Plugs the Export panel into the editor. The editor imports this folder
// (for saveBlob), so the editor's accessors come in as arguments rather than
// through an import back into the editor.
import { state } from '../project/index';
import type { Card } from '../render/index';
import type { OutputRecord, SurfaceRecord } from '../project/index';
import { hasHost } from '../host';
import { exportMOV, exportMP4, type Mp4Request } from './video/index';
import { zipFiles } from './zip/index';
import { exportPNG, isExporting, wireExportPanel, wireFormatChoice, type WiredExportPanel } from './jobs/index';
import { saveBlob } from './saveBlob';
import { safeFileName } from './safeFileName';

/** What the exports need of the editor; main.ts passes the editor's own functions. */
export interface ExportEditor {
  activeOutput(): OutputRecord | null | undefined;
  editingSurface(): SurfaceRecord | null | undefined;
  resolveActiveCard(): Card;
  /** The preview's time in seconds. */
  playhead(): number;
}

/** The exports as the editor uses them: the buttons' handlers (bound at start-up) and the hook's routines. */
export interface RegisteredExports {
  bind(): void;
  isExporting(): boolean;
  exportPNG: typeof exportPNG;
  exportMP4(request: unknown, onProgress?: (fraction: number) => void): Promise<unknown>;
  panel(): WiredExportPanel | undefined;
}

export function registerExports(editor: ExportEditor): RegisteredExports {
  let panel: WiredExportPanel | undefined;
  return {
    bind() {
      const clipFormat = wireFormatChoice(document, hasHost());
      panel = wireExportPanel(document, {
        state,
        activeOutput: editor.activeOutput,
        editingSurface: editor.editingSurface,
        resolveActiveCard: editor.resolveActiveCard,
        playhead: editor.playhead,
        saveBlob,
        safeFileName,
        exportPNG,
        exportMP4,
        clipFormat,
        exportMOV: (request, format, onProgress) => exportMOV(request, format, onProgress),
        zipFiles,
      });
    },
    isExporting,
    exportPNG: (width, height, draw) => exportPNG(width, height, draw),
    exportMP4: (request, onProgress) => exportMP4(request as Mp4Request, onProgress),
    panel: () => panel,
  };
}
