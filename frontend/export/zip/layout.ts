// Where every part of a stored ZIP archive goes, computed from the name lengths
// and file sizes alone, before any byte is written. This is also where archives
// the classic format cannot describe are refused.

import { ZipError } from './zipError';

export const LOCAL_HEADER_SIZE = 30;
export const CENTRAL_HEADER_SIZE = 46;
export const END_RECORD_SIZE = 22;

// 0xFFFF and 0xFFFFFFFF are the markers that send readers looking for ZIP64
// records, which this writer does not make; so the largest usable values are
// one below them.
export const MAX_ENTRIES = 0xfffe;
export const MAX_FIELD = 0xfffffffe;
export const MAX_NAME_BYTES = 0xffff;

export interface ZipLayoutEntry {
  /** Bytes of the UTF-8 name. */
  nameLength: number;
  /** Bytes of the file, stored as they are. */
  size: number;
}

export interface ZipLayout {
  /** Offset of each entry's local header, in list order. */
  localOffsets: number[];
  centralOffset: number;
  centralSize: number;
  totalLength: number;
}

/**
 * Lays out the archive: local header, name and data of each entry back to back
 * from 0, then the central directory, then the end record.
 * Fails with code 11 at the first name over 65535 bytes, then with 13 for more
 * than MAX_ENTRIES entries, then with 14 when a size or offset field would not
 * fit below 0xFFFFFFFF.
 */
export function planZip(entries: readonly ZipLayoutEntry[]): ZipLayout {
  const localOffsets: number[] = new Array<number>(entries.length);
  let offset = 0;
  let centralSize = 0;
  for (let i = 0; i < entries.length; i++) {
    const { nameLength, size } = entries[i];
    if (nameLength > MAX_NAME_BYTES) throw new ZipError(11);
    localOffsets[i] = offset;
    offset += LOCAL_HEADER_SIZE + nameLength + size;
    centralSize += CENTRAL_HEADER_SIZE + nameLength;
  }
  if (entries.length > MAX_ENTRIES) throw new ZipError(13);
  // Every local offset and size is below the directory's offset, so testing
  // that offset and the directory's size covers every 32-bit field.
  if (offset > MAX_FIELD || centralSize > MAX_FIELD) throw new ZipError(14);
  return {
    localOffsets,
    centralOffset: offset,
    centralSize,
    totalLength: offset + centralSize + END_RECORD_SIZE,
  };
}
