// The desktop host as the rest of the front end sees it.
export { hasHost, hasSharedFrames, releaseBytes, sharedFramesSent, type HostBridge } from './bridge';
export {
  encoderInfo, encoderOpen, encoderInput, encoderFlush, encoderFinish, encoderSave, encoderClose,
  type EncoderOpenArgs, type EncoderOpened, type EncoderChunk,
} from './encoders';
export {
  exportBlob, ndiStatus, ndiStart, ndiFrame, ndiStop, diag, frameOutcome,
  returnSources, returnStart, returnStop, returnStatus, returnLog, type ReturnStatus,
  type FrameOutcome, type HostBytes, type NdiStartArgs,
} from './commands';
export { ndiFrameFromWorker, warmWorkerBridge } from './workerBridge';
export { takeRecoveryReason, recoveredParameter } from './recovery';
