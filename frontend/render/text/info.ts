import type { Canvas2D } from '../canvas';
import type { Anchor, Card } from '../card';
import { cardSchema } from '../cardSchema';
import { readField } from '../fields';
import { sansStack } from '../fonts';
import { aspectName } from '../geometry';
import { pushHitbox } from '../hitboxes';
import { rateLabel } from '../timed/frameRate';
import { drawTextBox, widestLine } from './textBox';

const separator = '   ';

/** The card's technical description, item by item. */
export function infoItems(card: Card): string[] {
  const items: string[] = [];
  if (card.pattern === 'led') {
    items.push(`${card.panelsX} × ${card.panelsY} panels of ${card.panelW} × ${card.panelH}px`);
  }
  items.push(`${card.width} × ${card.height}`, aspectName(card.width, card.height), `${rateLabel(card.fps)} fps`, `${card.duration}s loop`);
  return items;
}

/** The info size factor: the stored number when it is positive, else 1. */
export function infoFactor(infoSize: unknown): number {
  return readField(cardSchema.infoSize, infoSize);
}

/**
 * Greedy line filling in the surface's current font: items are joined by three
 * spaces while the line fits `limit`; an item is never split.
 */
export function fillLines(s: Pick<Canvas2D, 'measureText'>, items: readonly string[], limit: number): string[] {
  const lines: string[] = [];
  let current = '';
  for (const item of items) {
    const candidate = current === '' ? item : current + separator + item;
    if (current !== '' && s.measureText(candidate).width > limit) {
      lines.push(current);
      current = item;
    } else {
      current = candidate;
    }
  }
  lines.push(current);
  return lines;
}

/** Info text: wrapped to 0.92·W, then shrunk as a whole if one line is still wider. */
export function drawInfo(s: Canvas2D, card: Card, W: number, H: number, M: number, fg: string, bgc: string, anchor: Anchor): void {
  let fs = 0.032 * M * infoFactor(card.infoSize);
  const limit = 0.92 * W;
  s.font = `600 ${fs}px ${sansStack}`;
  const lines = fillLines(s, infoItems(card), limit);
  const wmax = widestLine(s, lines);
  if (wmax > limit) fs *= limit / wmax;
  const box = drawTextBox(s, lines, anchor.x * W, anchor.y * H, `600 ${fs}px ${sansStack}`, 1.35 * fs, fg, bgc, M);
  pushHitbox('info', box);
}
