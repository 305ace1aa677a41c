// SMPTE 75% colour bars with the middle row and the −I / white / +Q / PLUGE row.
import type { Canvas2D } from '../canvas';
import { fillBarRow } from '../barRow';

const mainRow = ['#bfbfbf', '#bfbf00', '#00bfbf', '#00bf00', '#bf00bf', '#bf0000', '#0000bf'];
const middleRow = ['#0000bf', '#000000', '#bf00bf', '#000000', '#00bfbf', '#000000', '#bfbfbf'];
// −I, white, +Q, black (5/4 of a bar each), then 0%, 2% and 4% of full scale
// (1/3 of a bar each) and black (one bar).
const bottomRow = ['#00214c', '#ffffff', '#32006a', '#000000', '#000000', '#050505', '#0a0a0a', '#000000'];
/** The bottom row's edges in twelfths of a bar: 84 is the full width. */
const bottomEdges = [0, 15, 30, 45, 60, 64, 68, 72, 84];

// Every edge is one product divided once, so an edge that falls on a whole
// pixel is exactly that whole number.
export function drawSmpteBars(s: Canvas2D, W: number, H: number): void {
  const middleTop = (67 * H) / 100;
  const bottomTop = (3 * H) / 4;
  const barEdge = (i: number) => (i * W) / 7;
  fillBarRow(s, mainRow, barEdge, 0, middleTop, H);
  fillBarRow(s, middleRow, barEdge, middleTop, bottomTop, H);
  fillBarRow(s, bottomRow, (i) => (bottomEdges[i]! * W) / 84, bottomTop, H);
}
