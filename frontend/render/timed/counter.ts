import type { Canvas2D } from '../canvas';
import type { Anchor, Card } from '../card';
import { hexToRgba } from '../colour';
import { monoStack, sansStack } from '../fonts';
import { pushHitbox } from '../hitboxes';
import { framePosition } from './frameClock';

const twoDigits = (n: number): string => String(n).padStart(2, '0');

/**
 * The big number: seconds counted up from 0, or down from the loop length to
 * 1. `counted` is the time on the counter's clock (the time itself at whole
 * rates) and `second` the second it is in.
 */
export function counterNumber(counted: number, duration: number, countDown: boolean, second = Math.floor(counted)): number {
  // The tiny subtraction keeps a time a rounding error short of a whole second
  // from showing one too many; within it of the loop's end the count still
  // shows 1, never 0.
  return countDown ? Math.max(1, Math.ceil(duration - counted - 0.000000001)) : second;
}

/** Seconds and frames, "03:12"; always counting up. */
export function counterTimecode(t: number, fps: number): string {
  const { second, frame } = framePosition(t, fps);
  return `${twoDigits(second)}:${twoDigits(frame)}`;
}

/** The boxed second counter with the LOOP and SEC dials beside it. */
export function drawCounter(s: Canvas2D, card: Card, W: number, H: number, M: number, t: number, fg: string, accent: string, bgc: string, anchor: Anchor): void {
  const px = anchor.x * W;
  const py = anchor.y * H;
  const bw = 0.4 * M;
  const bh = 0.3 * M;
  const left = px - bw / 2;
  const top = py - bh / 2;
  pushHitbox('counter', [left, top, bw, bh]);

  s.fillStyle = bgc;
  s.fillRect(left, top, bw, bh);
  s.strokeStyle = hexToRgba(fg, 0.6);
  s.lineWidth = 1;
  s.strokeRect(left + 0.5, top + 0.5, bw - 1, bh - 1);

  s.textAlign = 'center';
  s.textBaseline = 'middle';
  s.fillStyle = fg;
  s.font = `700 ${0.155 * M}px ${monoStack}`;
  const { second, frame, counted } = framePosition(t, card.fps);
  s.fillText(String(counterNumber(counted, card.duration, card.countDown, second)), px, py - 0.035 * M);

  s.fillStyle = hexToRgba(fg, 0.85);
  s.font = `500 ${0.045 * M}px ${monoStack}`;
  s.fillText(`${twoDigits(second)}:${twoDigits(frame)}`, px, py + 0.095 * M);

  const r = 0.08 * M;
  drawDial(s, px - 0.31 * M, py, r, t / card.duration, 'LOOP', M, fg, accent, bgc);
  // The SEC dial starts its turn with the counter's second (on the flash frame).
  drawDial(s, px + 0.31 * M, py, r, Math.max(0, counted - second), 'SEC', M, fg, accent, bgc);
}

/** A clock face whose filled sector and hand show a fraction of a turn from twelve o'clock. */
export function drawDial(s: Canvas2D, x: number, y: number, r: number, fraction: number, label: string, M: number, fg: string, accent: string, bgc: string): void {
  const start = -Math.PI / 2;
  const end = start + fraction * 2 * Math.PI;

  s.fillStyle = bgc;
  s.beginPath();
  s.arc(x, y, r, 0, 2 * Math.PI);
  s.fill();

  if (fraction > 0) {
    s.fillStyle = hexToRgba(accent, 0.65);
    s.beginPath();
    s.moveTo(x, y);
    s.arc(x, y, r, start, end);
    s.closePath();
    s.fill();
  }

  s.strokeStyle = fg;
  s.lineWidth = Math.max(1.5, 0.0015 * M);
  s.beginPath();
  s.arc(x, y, r, 0, 2 * Math.PI);
  s.stroke();

  for (let k = 0; k < 12; k++) {
    const a = (k * 2 * Math.PI) / 12;
    const cos = Math.cos(a);
    const sin = Math.sin(a);
    s.beginPath();
    s.moveTo(x + 0.85 * r * cos, y + 0.85 * r * sin);
    s.lineTo(x + r * cos, y + r * sin);
    s.stroke();
  }

  s.beginPath();
  s.moveTo(x, y);
  s.lineTo(x + 0.9 * r * Math.cos(end), y + 0.9 * r * Math.sin(end));
  s.stroke();

  s.fillStyle = hexToRgba(fg, 0.8);
  s.textAlign = 'center';
  s.textBaseline = 'middle';
  s.font = `600 ${0.02 * M}px ${sansStack}`;
  s.fillText(label, x, y + r + 0.028 * M);
}
