export { crc32 } from './crc32';
export { writeZip, type WriteZipOptions, type ZipInput } from './writeZip';
export { zipFiles, type ZipEntry, type ZipFilesOptions } from './zipFiles';
export { ZipError, type ZipErrorCode } from './zipError';
