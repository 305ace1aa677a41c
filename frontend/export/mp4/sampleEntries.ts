import { box, type Box } from './box';
import { Fields } from './fields';
import type { Mp4ColorSpace, Mp4Track } from './track';

const primariesCodes: Record<string, number> = { bt709: 1, bt470bg: 5, smpte170m: 6 };
const transferCodes: Record<string, number> = { bt709: 1, smpte170m: 6, 'iec61966-2-1': 13 };
const matrixCodes: Record<string, number> = { rgb: 0, bt709: 1, bt470bg: 5, smpte170m: 6 };

// Fixed rates written into the AAC descriptor, whatever the encoder's rate.
const esdsBitrate = 130071;

function code(table: Record<string, number>, name: string | null | undefined): number {
  return name != null && Object.hasOwn(table, name) ? table[name]! : 0;
}

export function colr(colorSpace: Mp4ColorSpace): Box {
  return box('colr', new Fields()
    .ascii('nclx')
    .u16(code(primariesCodes, colorSpace.primaries))
    .u16(code(transferCodes, colorSpace.transfer))
    .u16(code(matrixCodes, colorSpace.matrix))
    .u8(colorSpace.fullRange === true ? 0x80 : 0)
    .finish());
}

export function avc1(track: Mp4Track): Box {
  if (track.info.type !== 'video') throw new Error('avc1 needs a video track.');
  const config = track.info.decoderConfig;
  const content = new Fields(78)
    .zeros(6)
    .u16(1) // data reference index
    .u16(0)
    .u16(0)
    .zeros(12)
    .u16(track.info.width)
    .u16(track.info.height)
    .u32(0x00480000) // 72 dpi
    .u32(0x00480000)
    .u32(0)
    .u16(1) // frame count
    .zeros(32) // compressor name
    .u16(0x0018)
    .u16(0xffff)
    .finish();
  return box('avc1', content, [
    box('avcC', config?.description ?? new Uint8Array(0)),
    config?.colorSpace ? colr(config.colorSpace) : null,
  ]);
}

/**
 * Descriptor header with its length in the four-byte form: seven bits per
 * byte, the high bit marking that another byte follows (0x80 0x80 0x80 n for
 * a length below 128).
 */
function descriptor(fields: Fields, tag: number, length: number): Fields {
  if (length >= 2 ** 28) throw new RangeError(`Descriptor length ${length} is too large.`);
  return fields.u8(tag)
    .u8(0x80 | ((length >>> 21) & 0x7f))
    .u8(0x80 | ((length >>> 14) & 0x7f))
    .u8(0x80 | ((length >>> 7) & 0x7f))
    .u8(length & 0x7f);
}

export function esds(description: Uint8Array): Box {
  const n = description.length;
  const fields = new Fields(64).fullBox(0, 0);
  descriptor(fields, 0x03, 32 + n).u16(1).u8(0);
  descriptor(fields, 0x04, 18 + n)
    .u8(0x40) // MPEG-4 audio
    .u8(0x15) // audio stream
    .u24(0)
    .u32(esdsBitrate)
    .u32(esdsBitrate);
  descriptor(fields, 0x05, n).raw(description);
  descriptor(fields, 0x06, 1).u8(2);
  return box('esds', fields.finish());
}

export function mp4a(track: Mp4Track): Box {
  if (track.info.type !== 'audio') throw new Error('mp4a needs an audio track.');
  const content = new Fields(28)
    .zeros(6)
    .u16(1) // data reference index
    .u16(0) // version
    .u16(0) // revision level
    .u32(0) // vendor
    .u16(track.info.numberOfChannels)
    .u16(16) // sample size
    .u16(0) // compression id
    .u16(0) // packet size
    .u32(track.info.sampleRate * 0x10000)
    .finish();
  return box('mp4a', content, [esds(track.info.decoderConfig.description ?? new Uint8Array(0))]);
}
