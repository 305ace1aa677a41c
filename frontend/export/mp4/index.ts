export { Mp4Writer, type Mp4WriterOptions, type Mp4VideoOptions, type Mp4FrameRate, type Mp4AudioOptions, type Mp4EncodedChunk, type Mp4ChunkMetadata } from './writer';
export { MemoryTarget, MemoryWriter } from './buffer';
export { Mp4Track, type Mp4DecoderConfig, type Mp4ColorSpace, type Mp4Sample, type Mp4Chunk } from './track';
export type { Box } from './box';
