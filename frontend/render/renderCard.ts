// renderCard: one card at one instant of its loop, layer by layer.
import type { Card } from './card';
import type { RenderOptions } from './options';
import type { Canvas2D } from './canvas';
import { readCard } from './readCard';
import { anchorOf, setActiveHitboxes } from './hitboxes';
import { drawSmpteBars } from './patterns/smpteBars';
import { drawEbuBars } from './patterns/ebuBars';
import { drawLedMap, leaveLedMapState } from './patterns/ledMap';
import { drawCachedLedBase } from './patterns/ledCache';
import { drawGrid } from './elements/grid';
import { drawCircles } from './elements/circles';
import { drawColorBars } from './elements/colorBars';
import { drawRamp } from './elements/ramp';
import { drawFocusStars } from './elements/focusStars';
import { drawPixelPatch } from './elements/pixelPatch';
import { drawLevelPatches } from './elements/levelPatches';
import { drawBorder } from './elements/border';
import { drawSafeAreas } from './elements/safeAreas';
import { drawMotionBar } from './timed/motionBar';
import { drawCounter } from './timed/counter';
import { drawAnimation } from './timed/animation';
import { drawSyncFlash } from './timed/syncFlash';
import { drawInfo } from './text/info';
import { drawTimecode } from './text/timecode';
import { drawTitle } from './text/title';
import { drawOverlays } from './text/overlays';
import { framePosition } from './timed/frameClock';
import { drawFrameCode } from './frameCode/draw';
import { frameCodeDefaultY } from './frameCode/layout';

const blackLevels = ['#000000', '#050505', '#0a0a0a'] as const;
const whiteLevels = ['#ffffff', '#fafafa', '#f2f2f2'] as const;

/** The time wrapped into [0, duration), negative times included. */
export function wrapTime(time: number, duration: number): number {
  if (!Number.isFinite(time)) return 0;
  const t = ((time % duration) + duration) % duration;
  // A tiny negative time wraps to duration itself in floating point.
  return t < duration ? t : 0;
}

function frameCodeSenderOf(opts: RenderOptions): number {
  const id = opts.frameCodeSender;
  return typeof id === 'number' && Number.isInteger(id) && id >= 0 ? id : 0;
}

/** The background colour of the card. */
export function backgroundOf(card: Pick<Card, 'bg' | 'bgColor'>): string {
  if (card.bg === 'custom') return card.bgColor;
  if (card.bg === 'grey') return '#7f7f7f';
  return '#000000';
}

/**
 * Draws the card over (0, 0)–(W, H) of the surface's current coordinate
 * space at the given time. With `options.hitboxes` the list is emptied and
 * refilled with the draggable elements drawn, in drawing order. The surface's
 * state is as on entry afterwards, even if a layer throws.
 */
export function renderCard(s: Canvas2D, input: Card, time: number, options: RenderOptions = {}): void {
  const card = readCard(input);
  const W = card.width, H = card.height, M = Math.min(W, H);
  const cx = W / 2, cy = H / 2;
  const fg = card.fgColor, accent = card.accentColor;
  const bgc = backgroundOf(card);
  const t = wrapTime(time, card.duration);
  // Plain-script callers may pass null for "no options".
  const opts: RenderOptions = options ?? {};
  const hitboxes = Array.isArray(opts.hitboxes) ? opts.hitboxes : undefined;
  if (hitboxes) hitboxes.length = 0;

  setActiveHitboxes(hitboxes);
  s.save();
  try {
    // The layers draw solid lines and smoothed images unless they say
    // otherwise; a caller's dash or smoothing setting must not leak in.
    s.setLineDash([]);
    s.imageSmoothingEnabled = true;
    if (card.pattern === 'led') {
      // The background and the map do not change with time: a map of many
      // panels is copied from a kept drawing where that gives the same pixels.
      const drawBase = (b: Canvas2D): void => {
        b.fillStyle = bgc;
        b.fillRect(0, 0, W, H);
        drawLedMap(b, card, fg, accent, opts.clipCutsPixels === true);
      };
      if (drawCachedLedBase(s, card, bgc, opts, drawBase)) leaveLedMapState(s, card, fg, accent);
      else drawBase(s);
    } else {
      s.fillStyle = bgc;
      s.fillRect(0, 0, W, H);
      if (card.pattern === 'smpte') drawSmpteBars(s, W, H);
      else if (card.pattern === 'ebu') drawEbuBars(s, W, H);
      else {
        if (card.showGrid) drawGrid(s, card, W, H, cx, cy, fg);
        if (card.showCircles) drawCircles(s, W, H, cx, cy, M, fg, card.showFocusStars);
        if (card.showColorBars) drawColorBars(s, W, H, fg, anchorOf(card, 'colorBars', 0.5, 0.18));
        if (card.showRamp) drawRamp(s, W, H, fg, anchorOf(card, 'ramp', 0.5, 0.7875));
      }
    }

    if (card.showFocusStars) drawFocusStars(s, W, H, M, fg, bgc);
    if (card.showPixelCheck) {
      const side = (0.075 * M) / W;
      drawPixelPatch(s, W, H, M, fg, 'pixelL', anchorOf(card, 'pixelL', side, 0.5));
      drawPixelPatch(s, W, H, M, fg, 'pixelR', anchorOf(card, 'pixelR', 1 - side, 0.5));
    }
    if (card.showLevels) {
      const side = 0.045 + (0.09 * M) / W;
      drawLevelPatches(s, W, H, M, fg, 'levelsL', blackLevels, 'BLACK 0 / 2 / 4%', anchorOf(card, 'levelsL', side, 0.915));
      drawLevelPatches(s, W, H, M, fg, 'levelsR', whiteLevels, 'WHITE 100 / 98 / 95%', anchorOf(card, 'levelsR', 1 - side, 0.915));
    }
    if (card.showBorder) drawBorder(s, W, H, cx, cy, M, fg);
    if (card.showMotion) drawMotionBar(s, card, W, H, M, t, fg, accent, anchorOf(card, 'motion', 0.5, 0.673));
    if (card.showCounter) drawCounter(s, card, W, H, M, t, fg, accent, bgc, anchorOf(card, 'counter', 0.5, 0.5));
    if (card.showSafe) drawSafeAreas(s, W, H, M, fg, accent);
    if (card.showInfo) drawInfo(s, card, W, H, M, fg, bgc, anchorOf(card, 'info', 0.5, 0.915));
    if (card.showTimecode) drawTimecode(s, card, W, H, M, t, fg, bgc, anchorOf(card, 'timecode', 0.5, 0.29));
    if (card.title !== '') drawTitle(s, card, W, H, M, fg, bgc, anchorOf(card, 'title', 0.5, 0.078));
    drawOverlays(s, card, W, H, opts, accent);
    if (card.animation !== 'none') drawAnimation(s, card, W, H, M, t, fg, accent);
    if (card.syncFlash) drawSyncFlash(s, card, W, H, t);
    // Last, so no animation or flash ever covers a cell.
    if (card.showFrameCode) {
      const value = { frame: framePosition(t, card.fps).index, sender: frameCodeSenderOf(opts) };
      drawFrameCode(s, W, H, value, anchorOf(card, 'frameCode', 0.5, frameCodeDefaultY(W, H)));
    }
  } finally {
    s.restore();
    setActiveHitboxes(undefined);
  }
}
