export { exportMP4, checkClipPlan, type Mp4Request, type Mp4Result } from './exportMP4';
export {
  avcLevelTable, avcCodecFor, videoBitrate, evenSize, frameCount, frameTimestamp, frameDuration, isKeyFrame,
  planClip, nearest, type AvcLevel, type ClipPlan,
} from './clip';
export { makeBeep, audioBlocks, aacConfig, beepSampleRate, type AudioBlock } from './beep';
export { AudioStamper, VideoChunkCheck, aacFrameSamples } from './stamps';
export { yieldToEventLoop, browserPlatform, browserCanvas, maxClipBytes, type CodecPlatform, type FrameCanvas } from './platform';
export { hostPlatform, defaultPlatform, desktopEncoderHost } from './hostPlatform';
export { hostCodecClasses, type EncoderHost } from './hostCodecs';
export { clipFormats, exportMOV, isMovFormat, isHostFile, desktopMovPlatform, type ClipFormat, type MovFormat, type HostFile, type MovResult, type MovPlatform } from './exportMOV';
