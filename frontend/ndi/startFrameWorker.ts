// Starts the NDI frame worker where the platform has workers and
// OffscreenCanvas. The worker's code is inlined in the app's script, so the
// app still consists of its few embedded files.
import FrameWorker from './frameWorker?worker&inline';
import { createWorkerFrames, type WorkerFrames, type WorkerPort } from './workerFrames';

export function startFrameWorker(): WorkerFrames | undefined {
  if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function') return undefined;
  return createWorkerFrames(new FrameWorker() as unknown as WorkerPort);
}
