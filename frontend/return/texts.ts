// The Return panel's texts from the host's figures: one line of figures, and
// what the panel can say when it cannot measure.
import type { ReturnStatus } from '../host';

function signed(n: number): string {
  return n > 0 ? `+${n}` : String(n);
}

/** What differs between the returned picture and the one sent, in the panel's words. */
export function differences(s: ReturnStatus): string[] {
  const found: string[] = [];
  const sizeChanged = s.width !== s.sentWidth || s.height !== s.sentHeight;
  if (s.cropped) found.push(`cropped or padded: ${s.sentWidth}×${s.sentHeight} arrives as ${s.width}×${s.height}, scaled ×${s.scaleX.toFixed(3)}`);
  else if (sizeChanged) found.push(`scaled ${s.sentWidth}×${s.sentHeight} → ${s.width}×${s.height}`);
  const dx = Math.round(s.offsetX), dy = Math.round(s.offsetY);
  if (dx !== 0) found.push(`offset ${signed(dx)} px x`);
  if (dy !== 0) found.push(`offset ${signed(dy)} px y`);
  if (s.levels !== '') found.push(s.levels);
  if (s.exact === false) found.push(s.psnr === null ? 'not exact' : `PSNR ${s.psnr.toFixed(1)} dB`);
  return found;
}

/**
 * The figures line: "Latency 2.0 frames (80 ms) · 0 dropped · 0 repeated ·
 * exact", or what differs in place of "exact". Without a frame code it says
 * so and gives the arrival rate and jitter, all it can know.
 */
export function figuresText(s: ReturnStatus): string {
  if (!s.running) return '';
  if (s.frames === 0) {
    return s.refused > 0 ? `${s.refused} frames refused: ${s.refusal}` : `Waiting for frames from ${s.source}…`;
  }
  if (!s.codeSeen || s.latencyFrames === null || s.latencyMs === null) {
    return `No frame code of this program in the return: ${s.arrivalFps.toFixed(1)} frames/s arriving, jitter ${s.jitterMs.toFixed(1)} ms. `
      + 'Tick "Frame code" on the streamed card to measure latency, drops and exactness.';
  }
  const parts = [
    `Latency ${s.latencyFrames.toFixed(1)} frames (${Math.round(s.latencyMs)} ms)`,
    `${s.dropped} dropped`,
    `${s.repeated} repeated`,
  ];
  const differ = differences(s);
  parts.push(...(differ.length > 0 ? differ : [s.exact === true ? 'exact' : 'not compared']));
  return parts.join(' · ');
}

/** The Start/Stop button's label. */
export function startLabel(running: boolean): string {
  return running ? 'Stop' : 'Start';
}

/** The status after a Log… choice. */
export function logText(outcome: string | false): string {
  return outcome === false ? 'Not logging: the save dialog was cancelled.' : `Logging a line a second to ${outcome}.`;
}
