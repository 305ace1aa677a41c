// The ids a streamed output or surface goes by: the NDI client names its
// senders with them and the frame code carries a short form of them.
import type { OutputRecord, SurfaceRecord } from './outputSchema';

export function outputSourceId(output: Pick<OutputRecord, 'id'>): string {
  return `out-${String(output.id)}`;
}

export function surfaceSourceId(output: Pick<OutputRecord, 'id'>, surface: Pick<SurfaceRecord, 'id'>): string {
  return `scr-${String(output.id)}-${String(surface.id)}`;
}
