// The ids a streamed output or surface goes by: the NDI client names its
// senders with them and the frame code carries a short form of them.
import type { OutputRecord, ScreenRecord } from './outputSchema';

export function outputSourceId(output: Pick<OutputRecord, 'id'>): string {
  return `out-${String(output.id)}`;
}

export function screenSourceId(output: Pick<OutputRecord, 'id'>, screen: Pick<ScreenRecord, 'id'>): string {
  return `scr-${String(output.id)}-${String(screen.id)}`;
}
