// The project's start timecode: typed as HH:MM:SS:FF (";" or ":" before the
// frames, or eight digits), applied when committed. The control shows it as
// the card does at the project's rate: drop-frame with ";", and a label that
// a drop-frame count leaves out moved to the first one after it.
import { edit } from '../project';
import {
  frameRateOf, isDropFrame, nominalRate, parseTimecode, rateLabel, storedTimecode, timecodeText, validLabel, type TimecodeParts,
} from '../render';
import { addRefresher, controlsOrigin, stepLabel } from './bindings';
import { ui } from './dom';
import { getSetting, setSetting } from './editorState';

/** The stored start as the card shows it at the rate `fps`. */
export function startTimecodeText(stored: unknown, fps: number): string {
  const rate = frameRateOf(fps);
  const parts = parseTimecode(stored) ?? parseTimecode(storedTimecode(stored))!;
  return timecodeText({ ...validLabel(parts, rate), dropFrame: isDropFrame(rate), base: nominalRate(rate) });
}

/** What is stored for a typed start at the rate `fps`: the label as shown, written with colons; null when unreadable. */
export function committedTimecode(typed: string, fps: number): string | null {
  const parts: TimecodeParts | null = parseTimecode(typed);
  return parts ? storedTimecode(timecodeText({ ...validLabel(parts, frameRateOf(fps)), dropFrame: false })) : null;
}

/** The kind of count the project's rate gives, under the control. */
export function timecodeHint(fps: number): string {
  const dropFrame = isDropFrame(frameRateOf(fps));
  return `${dropFrame ? 'Drop-frame (;)' : 'Non-drop (:)'} at ${rateLabel(fps)} fps.`;
}

/** Shows the stored start and the kind of count at the project's current rate. */
export function showTimecodeStart(): void {
  const fps = getSetting('fps');
  ui().timecodeStart.value = startTimecodeText(getSetting('timecodeStart'), fps);
  ui().timecodeHint.textContent = timecodeHint(fps);
}

export function bindTimecodeStart(): void {
  const element = ui().timecodeStart;
  element.addEventListener('change', () => {
    const value = committedTimecode(element.value, getSetting('fps'));
    // An unreadable text goes back to the start as it was.
    if (value !== null && value !== getSetting('timecodeStart')) {
      edit(stepLabel(element, 'timecodeStart'), () => setSetting('timecodeStart', value), { origin: controlsOrigin });
    }
    showTimecodeStart();
  });
  addRefresher(showTimecodeStart);
}
