export {
  makeExportJobs, cleanCard, exportButtonIds, type ExportDeps, type ExportSink, type ExportButtonId, type ExportJob, type ExportRun,
} from './jobs';
export { runExport, exportState, isExporting, cancelExport, type ExportPanelParts } from './runExport';
export { wireExportPanel, wireFormatChoice, showExportGroup, exportGroupIds, exportFormatIds, type ExportView, type WiredExportPanel } from './panel';
export { exportPNG, type CanvasFactory } from './exportPNG';
export { ZipPaths } from './zipPaths';
export * from './names';
