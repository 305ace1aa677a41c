import { buildAudioSpecificConfig } from './audioConfig';

/** Colour description as the encoder reports it. */
export interface Mp4ColorSpace {
  primaries?: string | null;
  transfer?: string | null;
  matrix?: string | null;
  fullRange?: boolean | null;
}

/** A decoder configuration as it arrives with an encoder's chunk metadata. */
export interface Mp4DecoderConfig {
  codec?: string;
  description?: AllowSharedBufferSource;
  colorSpace?: Mp4ColorSpace;
  codedWidth?: number;
  codedHeight?: number;
  sampleRate?: number;
  numberOfChannels?: number;
}

/** The track's own copy: its description is bytes the caller can no longer change. */
export type TrackDecoderConfig = Omit<Mp4DecoderConfig, 'description'> & { description?: Uint8Array };

export interface VideoTrackInfo {
  type: 'video';
  codec: 'avc';
  width: number;
  height: number;
  rotation: 0;
  decoderConfig: TrackDecoderConfig | null;
}

export interface AudioTrackInfo {
  type: 'audio';
  codec: 'aac';
  numberOfChannels: number;
  sampleRate: number;
  decoderConfig: TrackDecoderConfig;
}

export interface Mp4Sample {
  presentationTimestamp: number;
  decodeTimestamp: number;
  duration: number;
  /** Null once written into the file. */
  data: Uint8Array | null;
  size: number;
  type: 'key' | 'delta';
}

export interface Mp4Chunk {
  startTimestamp: number;
  samples: Mp4Sample[];
  /** Absolute file position of the first byte; set by the layout. */
  offset: number;
}

export interface TimeToSampleEntry {
  sampleCount: number;
  sampleDelta: number;
}

export interface ChunkRunEntry {
  firstChunk: number;
  samplesPerChunk: number;
}

/** Rounds to the nearest integer, halves upward. */
export function nearest(x: number): number {
  return Math.floor(x + 0.5);
}

const chunkSpan = 0.5; // seconds of media per chunk

export function copyBytes(source: AllowSharedBufferSource): Uint8Array {
  return ArrayBuffer.isView(source)
    ? new Uint8Array(source.buffer, source.byteOffset, source.byteLength).slice()
    : new Uint8Array(source).slice();
}

// Read field by field: a platform colour-space object keeps its values in
// getters, which spreading would lose.
function readColorSpace({ primaries, transfer, matrix, fullRange }: Mp4ColorSpace): Mp4ColorSpace {
  return { primaries, transfer, matrix, fullRange };
}

export class Mp4Track {
  readonly samples: Mp4Sample[] = [];
  currentChunk: Mp4Chunk | null = null;
  readonly finalizedChunks: Mp4Chunk[] = [];
  lastDecodeTimestamp = -1;
  lastTimescaleUnits: number | null = null;
  readonly timeToSampleTable: TimeToSampleEntry[] = [];
  readonly compactlyCodedChunkTable: ChunkRunEntry[] = [];
  /** Media units skipped at the start (edit list) and the most presented after them; null when presented whole. */
  edit: { skip: number; length: number | null } | null = null;

  private constructor(
    readonly id: number,
    readonly info: VideoTrackInfo | AudioTrackInfo,
    readonly timescale: number,
  ) {}

  /** `timescale`: units per second, the frame rate (or its numerator for 30000 / 1001). */
  static video(width: number, height: number, timescale: number): Mp4Track {
    return new Mp4Track(1, { type: 'video', codec: 'avc', width, height, rotation: 0, decoderConfig: null }, timescale);
  }

  static audio(sampleRate: number, numberOfChannels: number): Mp4Track {
    const decoderConfig = { codec: 'aac', description: buildAudioSpecificConfig(sampleRate, numberOfChannels), numberOfChannels, sampleRate };
    return new Mp4Track(2, { type: 'audio', codec: 'aac', numberOfChannels, sampleRate, decoderConfig }, sampleRate);
  }

  /**
   * Takes the first configuration whole; later ones overwrite field by field.
   * A field the new configuration leaves undefined keeps its old value, so a
   * partial update cannot drop the description.
   */
  mergeDecoderConfig(config: Mp4DecoderConfig): void {
    const merged: TrackDecoderConfig = { ...(this.info.decoderConfig ?? {}) };
    for (const [key, value] of Object.entries(config) as [keyof Mp4DecoderConfig, unknown][]) {
      if (value === undefined) continue;
      if (key === 'description') merged.description = copyBytes(value as AllowSharedBufferSource);
      else if (key === 'colorSpace') merged.colorSpace = value === null ? undefined : readColorSpace(value as Mp4ColorSpace);
      else (merged as Record<string, unknown>)[key] = value;
    }
    this.info.decoderConfig = merged;
  }

  /** Appends a sample; returns the chunk it closed, if any. */
  addSample(sample: Mp4Sample): Mp4Chunk | null {
    this.samples.push(sample);
    this.updateTimeToSample(sample);
    let closed: Mp4Chunk | null = null;
    if (!this.currentChunk || sample.presentationTimestamp - this.currentChunk.startTimestamp >= chunkSpan) {
      closed = this.closeCurrentChunk();
      this.currentChunk = { startTimestamp: sample.presentationTimestamp, samples: [], offset: 0 };
    }
    this.currentChunk.samples.push(sample);
    return closed;
  }

  // Each delta is measured against the running sum of whole units, so
  // rounding never drifts; the last sample repeats the delta before it.
  private updateTimeToSample(sample: Mp4Sample): void {
    const table = this.timeToSampleTable;
    if (this.lastTimescaleUnits === null) {
      this.lastTimescaleUnits = 0;
      table.push({ sampleCount: 1, sampleDelta: nearest(sample.duration * this.timescale) });
      return;
    }
    const exact = sample.decodeTimestamp * this.timescale;
    const delta = nearest(exact - this.lastTimescaleUnits);
    this.lastTimescaleUnits += delta;
    const last = table[table.length - 1]!;
    if (last.sampleCount === 1) {
      last.sampleDelta = delta;
      last.sampleCount = 2;
    } else if (last.sampleDelta === delta) {
      last.sampleCount += 1;
    } else {
      last.sampleCount -= 1;
      table.push({ sampleCount: 2, sampleDelta: delta });
    }
  }

  closeCurrentChunk(): Mp4Chunk | null {
    const chunk = this.currentChunk;
    if (!chunk) return null;
    this.currentChunk = null;
    this.finalizedChunks.push(chunk);
    const runs = this.compactlyCodedChunkTable;
    const count = chunk.samples.length;
    if (runs.length === 0 || runs[runs.length - 1]!.samplesPerChunk !== count) {
      runs.push({ firstChunk: this.finalizedChunks.length, samplesPerChunk: count });
    }
    chunk.offset = 0;
    return chunk;
  }

  /** End of the track in seconds: the last sample's time plus its duration. */
  get end(): number {
    let end = 0;
    let latest = -Infinity;
    for (const sample of this.samples) {
      if (sample.presentationTimestamp >= latest) {
        latest = sample.presentationTimestamp;
        end = sample.presentationTimestamp + sample.duration;
      }
    }
    return end;
  }

  /** Presented length in seconds: the track's end, less what the edit skips or leaves out. */
  get presentedEnd(): number {
    if (!this.edit) return this.end;
    const media = Math.max(0, nearest(this.end * this.timescale) - this.edit.skip);
    return Math.min(media, this.edit.length ?? media) / this.timescale;
  }

  /** True when a sample is not a key sample, so the track needs a sync-sample table. */
  get hasDeltaSamples(): boolean {
    return this.samples.some((sample) => sample.type !== 'key');
  }
}
