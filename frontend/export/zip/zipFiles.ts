import { writeZip, type WriteZipOptions } from './writeZip';

export interface ZipEntry {
  /** Name inside the archive, e.g. "OUTPUT_1/barsmith_US_1920x1080.png". */
  path: string;
  blob: Blob;
}

export interface ZipFilesOptions extends Omit<WriteZipOptions, 'level'> {
  /** Stops reading entries when aborted: the call rejects with the signal's reason. */
  signal?: AbortSignal;
}

/** Reads every entry's bytes in list order and packs them as a stored ZIP archive. */
export async function zipFiles(entries: readonly ZipEntry[], options: ZipFilesOptions = {}): Promise<Blob> {
  const { signal, ...writeOptions } = options;
  const files: [string, Uint8Array][] = [];
  for (const { path, blob } of entries) {
    signal?.throwIfAborted();
    files.push([path, new Uint8Array(await blob.arrayBuffer())]);
  }
  signal?.throwIfAborted();
  return new Blob([writeZip(files, { ...writeOptions, level: 0 })], { type: 'application/zip' });
}
