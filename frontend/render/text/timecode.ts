import type { Canvas2D } from '../canvas';
import type { Anchor, Card } from '../card';
import { monoStack } from '../fonts';
import { pushHitbox } from '../hitboxes';
import { framePosition } from '../timed/frameClock';
import { loopTimecode, timecodeText } from '../timed/timecode';
import { drawTextBox } from './textBox';

/** The timecode text of a loop time: its frame of the loop counted from the project's start timecode. */
export function timecodeAt(t: number, card: Pick<Card, 'fps' | 'timecodeStart'>): string {
  const { index } = framePosition(t, card.fps);
  return timecodeText(loopTimecode(index, card.timecodeStart, card.fps));
}

/** The frame's SMPTE timecode, boxed like the info text. */
export function drawTimecode(s: Canvas2D, card: Card, W: number, H: number, M: number, t: number, fg: string, bgc: string, anchor: Anchor): void {
  const fs = 0.05 * M;
  const box = drawTextBox(s, [timecodeAt(t, card)], anchor.x * W, anchor.y * H, `700 ${fs}px ${monoStack}`, 1.35 * fs, fg, bgc, M);
  pushHitbox('timecode', box);
}
