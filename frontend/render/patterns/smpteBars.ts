// SMPTE 75% colour bars with the middle row and the −I / white / +Q / PLUGE row.
import type { Surface } from '../surface';
import { fillBlock } from '../shared';

const mainRow = ['#bfbfbf', '#bfbf00', '#00bfbf', '#00bf00', '#bf00bf', '#bf0000', '#0000bf'];
const middleRow = ['#0000bf', '#000000', '#bf00bf', '#000000', '#00bfbf', '#000000', '#bfbfbf'];
/** Colour and width in units of one main bar; the widths add up to 7. */
const bottomRow: ReadonlyArray<readonly [string, number]> = [
  ['#00214c', 5 / 4], // −I
  ['#ffffff', 5 / 4],
  ['#32006a', 5 / 4], // +Q
  ['#000000', 5 / 4],
  ['#000000', 1 / 3], // 0%, 2%, 4% of full scale
  ['#050505', 1 / 3],
  ['#0a0a0a', 1 / 3],
  ['#000000', 1],
];

export function drawSmpteBars(s: Surface, W: number, H: number): void {
  const b = W / 7;
  const middleTop = 0.67 * H;
  const bottomTop = 0.75 * H;
  for (let k = 0; k < 7; k++) fillBlock(s, mainRow[k]!, k * b, 0, (k + 1) * b, middleTop);
  for (let k = 0; k < 7; k++) fillBlock(s, middleRow[k]!, k * b, middleTop, (k + 1) * b, bottomTop);
  let x = 0;
  for (const [colour, factor] of bottomRow) {
    const end = x + factor * b;
    fillBlock(s, colour, x, bottomTop, end, H);
    x = end;
  }
}
