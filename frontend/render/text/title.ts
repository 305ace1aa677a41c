import type { Canvas2D } from '../canvas';
import type { Anchor, Card } from '../card';
import { sansStack } from '../fonts';
import { pushHitbox } from '../hitboxes';
import { drawTextBox } from './textBox';

/** The user's title, one line per line feed, neither wrapped nor shrunk. */
export function drawTitle(s: Canvas2D, card: Card, W: number, H: number, M: number, fg: string, bgc: string, anchor: Anchor): void {
  const title = card.title == null ? '' : String(card.title);
  if (title === '') return;
  const fs = 0.046 * M;
  const box = drawTextBox(s, title.split('\n'), anchor.x * W, anchor.y * H, `700 ${fs}px ${sansStack}`, 1.25 * fs, fg, bgc, M);
  pushHitbox('title', box);
}
