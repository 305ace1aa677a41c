import { box, type Box } from './box';
import { Fields } from './fields';
import { dinf, hdlr, mdhd, mvhd, smhd, tkhd, vmhd } from './headerBoxes';
import { avc1, mp4a } from './sampleEntries';
import { chunkOffsets, stsc, stss, stsz, stts } from './sampleTables';
import { nearest, type Mp4Track } from './track';

const movieTimescale = 1000;

/** One edit: the track's media from the skipped units on, for the presented duration. */
function edts(track: Mp4Track, duration: number): Box {
  const wide = duration >= 2 ** 32 || track.edit!.skip >= 2 ** 31;
  const elst = new Fields(28)
    .fullBox(wide ? 1 : 0, 0)
    .u32(1)
    .uint(duration, wide)
    .uint(track.edit!.skip, wide)
    .u16(1) // media rate 1.0
    .u16(0)
    .finish();
  return box('edts', undefined, [box('elst', elst)]);
}

function trak(track: Mp4Track, creationTime: number): Box {
  const audio = track.info.type === 'audio';
  const header = {
    id: track.id,
    duration: nearest(track.presentedEnd * movieTimescale),
    audio,
    width: track.info.type === 'video' ? track.info.width : 0,
    height: track.info.type === 'video' ? track.info.height : 0,
  };
  const stsd = box('stsd', new Uint8Array([0, 0, 0, 0, 0, 0, 0, 1]), [audio ? mp4a(track) : avc1(track)]);
  const stbl = box('stbl', undefined, [stsd, stts(track), stss(track), stsc(track), stsz(track), chunkOffsets(track)]);
  const minf = box('minf', undefined, [audio ? smhd() : vmhd(), dinf(), stbl]);
  const mdia = box('mdia', undefined, [
    mdhd(creationTime, track.timescale, nearest(track.end * track.timescale)),
    hdlr(audio ? 'soun' : 'vide'),
    minf,
  ]);
  return box('trak', undefined, [tkhd(creationTime, header), track.edit ? edts(track, header.duration) : null, mdia]);
}

/** The movie box from the tracks' current tables and chunk offsets. */
export function buildMoov(tracks: readonly Mp4Track[], creationTime: number): Box {
  const movieEnd = Math.max(0, ...tracks.map((track) => track.presentedEnd));
  const nextTrackId = Math.max(...tracks.map((track) => track.id)) + 1;
  return box('moov', undefined, [
    mvhd(creationTime, nearest(movieEnd * movieTimescale), nextTrackId),
    ...tracks.map((track) => trak(track, creationTime)),
  ]);
}
