// The texts of the NDI panel's status line.

/** Where the NDI vendor offers NDI Tools, which installs the runtime. */
export const ndiToolsAddress = 'https://ndi.video/tools/';

export const unavailableText = 'NDI unavailable in this build.';

export interface StatusFacts {
  runtimeFound: boolean;
  /** Active senders. */
  senders: number;
  /** Frames left out because their sender still had its window of frames in flight. */
  skipped: number;
  /** Text of the most recent failure, or empty. */
  lastError: string;
}

export function statusText(facts: StatusFacts): string {
  const { runtimeFound, senders, skipped, lastError } = facts;
  let text: string;
  if (!runtimeFound) {
    text = `NDI runtime not found. Install NDI Tools from ${ndiToolsAddress} then restart.`;
  } else if (senders >= 1) {
    text = `NDI runtime found \u2014 streaming ${senders} source${senders > 1 ? 's' : ''}.`;
  } else {
    text = 'NDI runtime found \u2014 tick a source below to stream it.';
  }
  if (skipped > 0) text += ` ${skipped} frame${skipped > 1 ? 's' : ''} skipped (host busy).`;
  if (lastError !== '') text += ` Last error: ${lastError}`;
  return text;
}
