// What the user reads when the encoder refuses a clip's size: where the size
// is past every H.264 level, the text says so and names the limit, since no
// machine can help.
import { rateLabel, rateValue } from '../../render/index';
import { avcLevelTable, type ClipPlan } from './clip';

const top = avcLevelTable[avcLevelTable.length - 1]!;

/** The failure text for a clip the platform's H.264 encoder does not support. */
export function unsupportedText(plan: Pick<ClipPlan, 'width' | 'height' | 'fps' | 'rate' | 'macroblocks'>): string {
  const { width: W, height: H, fps, rate, macroblocks } = plan;
  const base = `H.264 encoding is not supported at ${W}×${H}@${rateLabel(fps)}`;
  if (macroblocks > top.maxFrameMacroblocks) {
    return `${base}: ${macroblocks} macroblocks per frame, more than H.264 allows `
      + `(largest ${top.maxFrameMacroblocks} macroblocks of 16 × 16 px, such as 8192 × 4352 px).`;
  }
  const perSecond = macroblocks * rateValue(rate);
  if (perSecond > top.maxMacroblocksPerSecond) {
    return `${base}: ${Math.round(perSecond)} macroblocks per second, more than H.264 allows `
      + `(largest ${top.maxMacroblocksPerSecond}). Export at a lower frame rate or a smaller size.`;
  }
  return `${base} on this machine.`;
}
