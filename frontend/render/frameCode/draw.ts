import type { Canvas2D } from '../canvas';
import type { Anchor } from '../card';
import { pushHitbox } from '../hitboxes';
import { frameCodeBox, frameCodeCell, frameCodeCellsOf, type FrameCodeValue } from './layout';

/**
 * The frame code at its anchor: a black box, then each run of white cells as
 * one rectangle on whole pixels, pure black and white whatever the card's
 * colours, so a returned picture's levels can be judged against them.
 */
export function drawFrameCode(s: Canvas2D, W: number, H: number, value: FrameCodeValue, anchor: Anchor): void {
  const [x0, y0, w, h] = frameCodeBox(W, H, anchor);
  const c = frameCodeCell(W, H);
  s.fillStyle = '#000000';
  s.fillRect(x0, y0, w, h);
  s.fillStyle = '#ffffff';
  const cells = frameCodeCellsOf(value);
  for (let i = 0; i < cells.length; ) {
    if (!cells[i]) { i += 1; continue; }
    let end = i;
    while (end < cells.length && cells[end]) end += 1;
    s.fillRect(x0 + i * c, y0 + c, (end - i) * c, 2 * c);
    i = end;
  }
  pushHitbox('frameCode', [x0, y0, w, h]);
}
