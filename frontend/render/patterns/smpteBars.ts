// SMPTE 75% colour bars with the middle row and the −I / white / +Q / PLUGE row.
import type { Surface } from '../surface';
import { fillBlock } from '../shared';

const mainRow = ['#bfbfbf', '#bfbf00', '#00bfbf', '#00bf00', '#bf00bf', '#bf0000', '#0000bf'];
const middleRow = ['#0000bf', '#000000', '#bf00bf', '#000000', '#00bfbf', '#000000', '#bfbfbf'];
/** Colour and width in twelfths of one main bar; the widths add up to 7 bars (84). */
const bottomRow: ReadonlyArray<readonly [string, number]> = [
  ['#00214c', 15], // −I, 5/4 of a bar
  ['#ffffff', 15],
  ['#32006a', 15], // +Q
  ['#000000', 15],
  ['#000000', 4], // 0%, 2%, 4% of full scale, 1/3 of a bar each
  ['#050505', 4],
  ['#0a0a0a', 4],
  ['#000000', 12],
];

// Every edge is one product divided once, so an edge that falls on a whole
// pixel is exactly that whole number and rounding up leaves it there.
export function drawSmpteBars(s: Surface, W: number, H: number): void {
  const b = W / 7;
  const middleTop = (67 * H) / 100;
  const bottomTop = (3 * H) / 4;
  for (let k = 0; k < 7; k++) {
    fillBlock(s, mainRow[k]!, (k * W) / 7, b, 0, middleTop, k < 6 ? ((k + 1) * W) / 7 : undefined);
  }
  for (let k = 0; k < 7; k++) {
    fillBlock(s, middleRow[k]!, (k * W) / 7, b, middleTop, bottomTop, k < 6 ? ((k + 1) * W) / 7 : undefined);
  }
  let start = 0;
  bottomRow.forEach(([colour, twelfths], i) => {
    const end = start + twelfths;
    fillBlock(s, colour, (start * W) / 84, (twelfths * W) / 84, bottomTop, H, i < bottomRow.length - 1 ? (end * W) / 84 : undefined);
    start = end;
  });
}
