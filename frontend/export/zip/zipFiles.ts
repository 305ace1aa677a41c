import { writeZip, type WriteZipOptions } from './writeZip';

export interface ZipEntry {
  /** Name inside the archive, e.g. "OUTPUT_1/barsmith_US_1920x1080.png". */
  path: string;
  blob: Blob;
}

/** Reads every entry's bytes in list order and packs them as a stored ZIP archive. */
export async function zipFiles(entries: readonly ZipEntry[], options: Omit<WriteZipOptions, 'level'> = {}): Promise<Blob> {
  const files: [string, Uint8Array][] = [];
  for (const { path, blob } of entries) files.push([path, new Uint8Array(await blob.arrayBuffer())]);
  return new Blob([writeZip(files, { ...options, level: 0 })], { type: 'application/zip' });
}
