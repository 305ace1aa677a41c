import { measureBox, type Box } from './box';
import type { Mp4Chunk } from './track';

const two32 = 2 ** 32;
const maxPasses = 8;

export interface Layout {
  moov: Box;
  mdat: Box;
  /** File position of the first sample byte. */
  dataStart: number;
  /** Length of the whole file. */
  fileSize: number;
}

function chunkBytes(chunk: Mp4Chunk): number {
  let size = 0;
  for (const sample of chunk.samples) size += sample.size;
  return size;
}

/**
 * Places every closed chunk after `moov` and the `mdat` header. The movie box
 * lists the offsets, and its size depends on them (`co64` instead of `stco`
 * once a track's last chunk starts at 2^32 or beyond, a 16-byte `mdat` header
 * once the data reaches 2^32), so the layout is repeated until the box sizes
 * stop changing: the offsets written then match the data exactly. Sizes only
 * grow from pass to pass, so this settles within a few passes.
 */
export function layoutChunks(moovStart: number, chunks: readonly Mp4Chunk[], buildMoov: () => Box): Layout {
  let largeSize = false;
  let moov = buildMoov();
  for (let pass = 0; pass < maxPasses; pass++) {
    const moovSize = measureBox(moov);
    const header: number = largeSize ? 16 : 8;
    const dataStart = moovStart + moovSize + header;
    let position = dataStart;
    for (const chunk of chunks) {
      chunk.offset = position;
      position += chunkBytes(chunk);
    }
    const mdatSize = position - moovStart - moovSize;
    const needsLargeSize: boolean = mdatSize >= two32;
    const next = buildMoov();
    if ((largeSize || !needsLargeSize) && measureBox(next) === moovSize) {
      return { moov: next, mdat: { type: 'mdat', size: mdatSize, largeSize }, dataStart, fileSize: position };
    }
    largeSize ||= needsLargeSize;
    moov = next;
  }
  throw new Error('The file layout did not settle.');
}
