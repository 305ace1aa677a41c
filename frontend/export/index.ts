// The exports' public names.
export * from './mp4/index';
export * from './zip/index';
export * from './video/index';
export * from './jobs/index';
// The hand-off of files and the file-name sanitiser.
export { saveBlob } from './saveBlob';
export { safeFileName } from './safeFileName';
export { registerExports, type ExportEditor, type RegisteredExports } from './register';
