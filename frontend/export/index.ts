// Export: the hand-off of files and the file-name sanitiser.
export { saveBlob } from './saveBlob';
export { safeFileName } from './safeFileName';
