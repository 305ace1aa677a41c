import { ftyp } from './headerBoxes';
import { layoutChunks } from './layout';
import { MemoryTarget, MemoryWriter } from './buffer';
import { buildMoov } from './moov';
import { Mp4Track, type Mp4Chunk, type Mp4DecoderConfig } from './track';

/** A frame rate as a fraction: `num` frames every `den` seconds (30000 / 1001 for 29.97). */
export interface Mp4FrameRate {
  num: number;
  den: number;
}

export interface Mp4VideoOptions {
  codec: 'avc';
  width: number;
  height: number;
  /**
   * Frames per second, a whole number, which is also the track's timescale;
   * or a fraction, whose numerator is the timescale, so each frame lasts
   * exactly `den` units.
   */
  frameRate: number | Mp4FrameRate;
}

export interface Mp4AudioOptions {
  codec: 'aac';
  sampleRate: number;
  numberOfChannels: number;
  /**
   * Samples of encoder priming ahead of the signal: an edit list makes
   * players skip them, so the signal starts at time 0. None when absent.
   */
  primingSamples?: number;
  /** With primingSamples: how many samples after the priming are presented (at most what the track holds). */
  presentedSamples?: number;
}

export interface Mp4WriterOptions {
  target: MemoryTarget;
  /** Absent only for an audio-only file (the encoder-delay probe). */
  video?: Mp4VideoOptions;
  audio?: Mp4AudioOptions;
  fastStart: 'in-memory';
  firstTimestampBehavior?: 'strict';
  /** The file's creation time; now when not given. */
  creationTime?: Date;
}

/** An encoded chunk as the platform's encoders deliver it (timestamps in microseconds). */
export interface Mp4EncodedChunk {
  readonly type: string;
  readonly timestamp: number;
  readonly duration: number | null;
  readonly byteLength: number;
  copyTo(destination: Uint8Array): void;
}

export interface Mp4ChunkMetadata {
  decoderConfig?: Mp4DecoderConfig;
}

const secondsFrom1904To1970 = 2_082_844_800;
const ftypEnd = 28;
const maxDimension = 0xffff;

function checkPositiveInteger(name: string, value: unknown, max = 2 ** 32 - 1): void {
  if (typeof value !== 'number' || !Number.isInteger(value) || value <= 0) {
    throw new TypeError(`Invalid ${name}: ${value}. Must be a positive integer.`);
  }
  if (value > max) throw new TypeError(`Invalid ${name}: ${value}. Must be a positive integer no larger than ${max}.`);
}

/** The track's timescale for a frame rate; refuses a rate that is neither a whole number nor a fraction of whole numbers. */
function videoTimescale(rate: number | Mp4FrameRate): number {
  if (typeof rate === 'number') {
    checkPositiveInteger('video frame rate', rate);
    return rate;
  }
  const { num, den } = rate;
  for (const part of [num, den]) {
    if (typeof part !== 'number' || !Number.isInteger(part) || part <= 0 || part > 2 ** 32 - 1) {
      throw new TypeError(`Invalid video frame rate: ${num}/${den}. Must be a fraction of positive integers.`);
    }
  }
  return num;
}

function checkEditSamples(priming: number | undefined, presented: number | undefined): void {
  for (const [name, value] of [['audio priming', priming], ['audio presented length', presented]] as const) {
    if (value !== undefined && !(Number.isInteger(value) && value >= 0 && value < 2 ** 32)) {
      throw new TypeError(`Invalid ${name}: ${value}. Must be a whole number of samples.`);
    }
  }
}

function isNonNegativeReal(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

function firstTimestampMessage(seconds: number): string {
  return `The first chunk for your media track must have a timestamp of 0 (received DTS=${seconds}).`
    + 'Non-zero first timestamps are often caused by directly piping frames or audio data from a '
    + 'MediaStreamTrack into the encoder. Their timestamps are typically relative to the age of the'
    + 'document, which is probably what you want.\n\n'
    + "If you want to offset all timestamps of a track such that the first one is zero, set firstTimestampBehavior: 'offset' in the options.\n";
}

/** Muxes one H.264 track and an optional AAC track (or an AAC track alone) into a fast-start MP4 held in memory. */
export class Mp4Writer {
  readonly target: MemoryTarget;
  readonly creationTime: number;
  readonly videoTrack: Mp4Track | null;
  readonly audioTrack: Mp4Track | null;
  /** Closed chunks of both tracks in the order they closed: the order of the data. */
  readonly closedChunks: Mp4Chunk[] = [];
  private readonly writer = new MemoryWriter();
  // Last decode timestamp per track as received, for the monotonic message.
  private readonly lastMicroseconds = new Map<Mp4Track, number>();
  private finished = false;

  constructor(options: Mp4WriterOptions) {
    const { video, audio } = options;
    // The file layout below is for H.264 + AAC built in memory; anything else would come out wrong.
    if (!video && !audio) throw new TypeError('A file needs a video or an audio track.');
    if (video && video.codec !== 'avc') throw new TypeError(`Unsupported video codec: ${video.codec}. Only "avc" is supported.`);
    if (audio && audio.codec !== 'aac') throw new TypeError(`Unsupported audio codec: ${audio.codec}. Only "aac" is supported.`);
    if (options.fastStart !== 'in-memory') throw new TypeError(`Unsupported fastStart: ${options.fastStart}. Only "in-memory" is supported.`);
    if ((options.firstTimestampBehavior ?? 'strict') !== 'strict') {
      throw new TypeError(`Unsupported firstTimestampBehavior: ${options.firstTimestampBehavior}. Only "strict" is supported.`);
    }
    if (video) {
      checkPositiveInteger('video width', video.width, maxDimension);
      checkPositiveInteger('video height', video.height, maxDimension);
    }
    const timescale = video ? videoTimescale(video.frameRate) : 0;
    if (audio) {
      checkPositiveInteger('audio sample rate', audio.sampleRate, maxDimension);
      checkPositiveInteger('audio channel count', audio.numberOfChannels, maxDimension);
      checkEditSamples(audio.primingSamples, audio.presentedSamples);
    }
    const created = options.creationTime ?? new Date();
    const seconds = Math.floor(created.getTime() / 1000) + secondsFrom1904To1970;
    if (!Number.isSafeInteger(seconds) || seconds < 0) throw new TypeError(`Invalid creation time: ${created}.`);

    this.target = options.target;
    this.creationTime = seconds;
    this.videoTrack = video ? Mp4Track.video(video.width, video.height, timescale) : null;
    this.audioTrack = audio ? Mp4Track.audio(audio.sampleRate, audio.numberOfChannels) : null;
    if (audio?.primingSamples) this.skipAudioPriming(audio.primingSamples, audio.presentedSamples);
    this.writer.writeBox(ftyp());
  }

  /**
   * Sets the audio track's edit (as primingSamples and presentedSamples do)
   * once the priming is known, at any time before finalize.
   */
  skipAudioPriming(primingSamples: number, presentedSamples?: number): void {
    if (!this.audioTrack) throw new Error('Cannot skip audio priming: the file has no audio track.');
    if (this.finished) throw new Error('Cannot change the audio edit after the file has been finalized.');
    checkEditSamples(primingSamples, presentedSamples);
    this.audioTrack.edit = primingSamples ? { skip: primingSamples, length: presentedSamples ?? null } : null;
  }

  addVideoChunk(chunk: Mp4EncodedChunk, metadata?: Mp4ChunkMetadata): void {
    if (!this.videoTrack) throw new Error('Cannot add a video chunk: the file has no video track.');
    this.addChunk(this.videoTrack, 'addVideoChunkRaw', chunk, metadata);
  }

  addAudioChunk(chunk: Mp4EncodedChunk, metadata?: Mp4ChunkMetadata): void {
    if (!this.audioTrack) throw new Error('Cannot add an audio chunk: the file has no audio track.');
    this.addChunk(this.audioTrack, 'addAudioChunkRaw', chunk, metadata);
  }

  private addChunk(track: Mp4Track, method: string, chunk: Mp4EncodedChunk, metadata: Mp4ChunkMetadata | undefined): void {
    if (chunk.type !== 'key' && chunk.type !== 'delta') {
      throw new TypeError(`${method}'s second argument (type) must be either 'key' or 'delta'.`);
    }
    if (!isNonNegativeReal(chunk.timestamp)) {
      throw new TypeError(`${method}'s third argument (timestamp) must be a non-negative real number.`);
    }
    if (!isNonNegativeReal(chunk.duration)) {
      throw new TypeError(`${method}'s fourth argument (duration) must be a non-negative real number.`);
    }
    if (this.finished) throw new Error('Cannot add new video or audio chunks after the file has been finalized.');

    const timestamp = chunk.timestamp / 1e6;
    if (track.lastDecodeTimestamp === -1 && timestamp !== 0) throw new Error(firstTimestampMessage(timestamp));
    if (timestamp < track.lastDecodeTimestamp) {
      throw new Error(`Timestamps must be monotonically increasing (DTS went from ${this.lastMicroseconds.get(track)} to ${chunk.timestamp}).`);
    }
    // Everything that can still throw (copying the bytes and the description)
    // comes before the first change, so a refused chunk leaves the track as it was.
    const data = new Uint8Array(chunk.byteLength);
    chunk.copyTo(data);
    if (metadata?.decoderConfig) track.mergeDecoderConfig(metadata.decoderConfig);
    track.lastDecodeTimestamp = timestamp;
    this.lastMicroseconds.set(track, chunk.timestamp);

    const closed = track.addSample({
      presentationTimestamp: timestamp,
      decodeTimestamp: timestamp,
      duration: chunk.duration / 1e6,
      data,
      size: data.length,
      type: chunk.type,
    });
    if (closed) this.closedChunks.push(closed);
  }

  finalize(): void {
    if (this.finished) throw new Error('Cannot finalize a muxer more than once.');
    // Without the AVC decoder configuration no player can decode the track.
    if (this.videoTrack && !this.videoTrack.info.decoderConfig?.description?.length) {
      throw new Error('Cannot finalize: the video track has no decoder configuration (no key frame with a description was added).');
    }
    // From here on the chunks are being consumed: a failure below cannot be retried.
    this.finished = true;
    const tracks = [this.videoTrack, this.audioTrack].filter((track) => track !== null);
    for (const track of tracks) {
      const closed = track.closeCurrentChunk();
      if (closed) this.closedChunks.push(closed);
    }

    const layout = layoutChunks(ftypEnd, this.closedChunks, () => buildMoov(tracks, this.creationTime));
    const writer = this.writer;
    writer.reserve(layout.fileSize);
    writer.seek(ftypEnd);
    writer.writeBox(layout.moov);
    writer.writeBox(layout.mdat);
    if (writer.pos !== layout.dataStart) throw new Error('The movie box did not come out at its measured size.');
    for (const chunk of this.closedChunks) {
      for (const sample of chunk.samples) {
        writer.write(sample.data!);
        sample.data = null;
      }
    }
    writer.finish(this.target);
  }
}
