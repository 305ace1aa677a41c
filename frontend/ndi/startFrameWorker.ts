// Starts the NDI frame worker where the platform has workers and
// OffscreenCanvas. The worker's code is inlined in the app's script, so the
// app still consists of its few embedded files.
import { hasSharedFrames } from '../host';
import FrameWorker from './frameWorker?worker&inline';
import { createWorkerFrames, type WorkerFrames, type WorkerPort } from './workerFrames';

export function startFrameWorker(): WorkerFrames | undefined {
  if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function') return undefined;
  const frames = createWorkerFrames(new FrameWorker() as unknown as WorkerPort);
  // The worker cannot reach the host's shared frame region, the page can:
  // then the worker hands its pixels over (moved, not copied) for the page to send.
  if (hasSharedFrames()) frames.sendFromWorker(false);
  return frames;
}
