import { box, type Box } from './box';
import { Fields } from './fields';

const two32 = 2 ** 32;
const identityMatrix = [0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000];
const undeterminedLanguage = 0x55c4; // "und", packed ISO 639-2/T

/** Version 1 (64-bit times) once the creation time or the duration no longer fits 32 bits. */
export function timeVersion(creationTime: number, duration: number): 0 | 1 {
  return creationTime < two32 && duration < two32 ? 0 : 1;
}

function matrix(fields: Fields): Fields {
  for (const value of identityMatrix) fields.u32(value);
  return fields;
}

export function ftyp(): Box {
  return box('ftyp', new Fields().ascii('isom').u32(512).ascii('isom').ascii('avc1').ascii('mp41').finish());
}

export function mvhd(creationTime: number, duration: number, nextTrackId: number): Box {
  const version = timeVersion(creationTime, duration);
  const wide = version === 1;
  const fields = new Fields(120)
    .fullBox(version, 0)
    .uint(creationTime, wide)
    .uint(creationTime, wide)
    .u32(1000)
    .uint(duration, wide)
    .u32(0x00010000) // rate 1.0
    .u16(0x0100) // volume 1.0
    .zeros(10);
  matrix(fields).zeros(24).u32(nextTrackId);
  return box('mvhd', fields.finish());
}

export interface TrackHeader {
  id: number;
  duration: number;
  audio: boolean;
  width: number;
  height: number;
}

export function tkhd(creationTime: number, track: TrackHeader): Box {
  const version = timeVersion(creationTime, track.duration);
  const wide = version === 1;
  const fields = new Fields(104)
    .fullBox(version, 3) // enabled, in movie
    .uint(creationTime, wide)
    .uint(creationTime, wide)
    .u32(track.id)
    .u32(0)
    .uint(track.duration, wide)
    .zeros(8)
    .u16(0) // layer
    .u16(0) // alternate group
    .u16(track.audio ? 0x0100 : 0)
    .u16(0);
  matrix(fields).u32(track.width * 0x10000).u32(track.height * 0x10000);
  return box('tkhd', fields.finish());
}

export function mdhd(creationTime: number, timescale: number, duration: number): Box {
  const version = timeVersion(creationTime, duration);
  const wide = version === 1;
  return box('mdhd', new Fields(44)
    .fullBox(version, 0)
    .uint(creationTime, wide)
    .uint(creationTime, wide)
    .u32(timescale)
    .uint(duration, wide)
    .u16(undeterminedLanguage)
    .u16(0)
    .finish());
}

export function hdlr(handlerType: 'vide' | 'soun'): Box {
  return box('hdlr', new Fields()
    .fullBox(0, 0)
    .ascii('mhlr')
    .ascii(handlerType)
    .zeros(12)
    .ascii('trackline-hdlr')
    .u8(0)
    .finish());
}

export function vmhd(): Box {
  return box('vmhd', new Fields().fullBox(0, 1).u16(0).zeros(6).finish());
}

export function smhd(): Box {
  return box('smhd', new Fields().fullBox(0, 0).u16(0).u16(0).finish());
}

/** The data reference: one self-contained `url ` entry, the media is in this file. */
export function dinf(): Box {
  const url = box('url ', new Fields().fullBox(0, 1).finish());
  return box('dinf', undefined, [box('dref', new Fields().fullBox(0, 0).u32(1).finish(), [url])]);
}
