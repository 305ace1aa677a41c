// Lays named files out as a PKWARE ZIP archive in one memory buffer: every entry
// stored (no compression) with its CRC-32, a local header before its data, the
// central directory after all data and the end record last. No extra fields,
// comments, folder entries or ZIP64 records. All fields are little-endian.

import { crc32 } from './crc32';
import { dosDateTime } from './dosDateTime';
import { CENTRAL_HEADER_SIZE, LOCAL_HEADER_SIZE, planZip } from './layout';
import { ZipError } from './zipError';

/** Files in archive order: pairs of path and bytes, e.g. a Map. */
export type ZipInput = Iterable<readonly [path: string, bytes: Uint8Array]>;

export interface WriteZipOptions {
  /** Compression level; only 0 (store) exists. */
  level?: 0;
  /** Clock for the headers' local date and time; the system clock by default. */
  now?: () => Date;
}

const SIG_LOCAL = 0x04034b50;
const SIG_CENTRAL = 0x02014b50;
const SIG_END = 0x06054b50;
const VERSION = 20;
const FLAG_UTF8 = 0x0800;
const NO_DATE = { time: 0, date: 0 };

interface Entry {
  name: Uint8Array;
  bytes: Uint8Array;
  flags: number;
}

/**
 * Builds the archive. Paths must be unique; a path's folders are only the part
 * of its name before a "/". Throws ZipError (codes 10-14) and writes nothing
 * when the clock is outside 1980-2099 or the files do not fit the format.
 */
export function writeZip(files: ZipInput, options: WriteZipOptions = {}): Uint8Array<ArrayBuffer> {
  const encoder = new TextEncoder();
  const paths: string[] = [];
  const entries: Entry[] = [];
  for (const [path, bytes] of files) {
    const name = encoder.encode(path);
    paths.push(path);
    // More bytes than UTF-16 code units means some character is outside ASCII.
    entries.push({ name, bytes, flags: name.length !== path.length ? FLAG_UTF8 : 0 });
  }
  // A name too long for its field is reported before anything else.
  const layout = planZip(entries.map((e) => ({ nameLength: e.name.length, size: e.bytes.length })));
  // Two entries of one name would overwrite each other when unpacked.
  if (new Set(paths).size !== paths.length) throw new ZipError(12);
  // The clock is read once, so every header of the archive carries the same
  // time; an archive without entries has no header to date.
  const { time, date } = entries.length > 0 ? dosDateTime((options.now ?? systemClock)()) : NO_DATE;

  const out = new Uint8Array(layout.totalLength);
  const view = new DataView(out.buffer);
  let central = layout.centralOffset;
  for (let i = 0; i < entries.length; i++) {
    const { name, bytes, flags } = entries[i];
    const local = layout.localOffsets[i];
    const crc = crc32(bytes);
    const size = bytes.length;

    view.setUint32(local, SIG_LOCAL, true);
    view.setUint16(local + 4, VERSION, true);
    view.setUint16(local + 6, flags, true);
    view.setUint16(local + 8, 0, true); // stored
    view.setUint16(local + 10, time, true);
    view.setUint16(local + 12, date, true);
    view.setUint32(local + 14, crc, true);
    view.setUint32(local + 18, size, true);
    view.setUint32(local + 22, size, true);
    view.setUint16(local + 26, name.length, true);
    view.setUint16(local + 28, 0, true); // extra field length
    out.set(name, local + LOCAL_HEADER_SIZE);
    out.set(bytes, local + LOCAL_HEADER_SIZE + name.length);

    view.setUint32(central, SIG_CENTRAL, true);
    view.setUint8(central + 4, VERSION);
    view.setUint8(central + 5, 0); // made on MS-DOS
    view.setUint16(central + 6, VERSION, true);
    view.setUint16(central + 8, flags, true);
    view.setUint16(central + 10, 0, true); // stored
    view.setUint16(central + 12, time, true);
    view.setUint16(central + 14, date, true);
    view.setUint32(central + 16, crc, true);
    view.setUint32(central + 20, size, true);
    view.setUint32(central + 24, size, true);
    view.setUint16(central + 28, name.length, true);
    // Extra and comment lengths, disk number, internal and external attributes
    // stay 0 from the zero-filled buffer.
    view.setUint32(central + 42, local, true);
    out.set(name, central + CENTRAL_HEADER_SIZE);
    central += CENTRAL_HEADER_SIZE + name.length;
  }

  view.setUint32(central, SIG_END, true);
  view.setUint16(central + 8, entries.length, true);
  view.setUint16(central + 10, entries.length, true);
  view.setUint32(central + 12, layout.centralSize, true);
  view.setUint32(central + 16, layout.centralOffset, true);
  return out;
}

function systemClock(): Date {
  return new Date();
}
