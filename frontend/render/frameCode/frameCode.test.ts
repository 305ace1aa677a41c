import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { makeCard, type Card } from '../card';
import type { Hitbox } from '../card';
import { renderCard } from '../renderCard';
import { RecordingContext } from '../testing/recordingContext';
import { readFrameCode, type Picture } from '../testing/frameCodeReader';
import {
  blankPicture, mapLevels, rasterContext, scalePicture, shiftPicture, through420, toFull, toLimited,
} from '../testing/picture';
import { drawFrameCode } from './draw';
import {
  crc8, frameCodeBits, frameCodeBox, frameCodeCell, frameCodeCells, frameCodeCellsOf, frameCodeDefaultY,
  frameCodeOfBits, frameCodeSenderId, payloadBits, type FrameCodeValue,
} from './layout';

describe('frame code encoder', () => {
  it.each<[FrameCodeValue]>([
    [{ frame: 0, sender: 0 }], [{ frame: 1, sender: 1 }], [{ frame: 499, sender: 733 }],
    [{ frame: 2 ** 20 - 1, sender: 1023 }], [{ frame: 123456, sender: 512 }],
  ])('%o reads back from its bits', (value) => {
    expect(frameCodeOfBits(frameCodeBits(value))).toEqual(value);
  });

  it('counts frames modulo 2^20 and senders modulo 2^10', () => {
    expect(frameCodeOfBits(frameCodeBits({ frame: 2 ** 20 + 7, sender: 1024 + 5 }))).toEqual({ frame: 7, sender: 5 });
  });

  it('refuses every single and every adjacent double bit error', () => {
    const bits = frameCodeBits({ frame: 4242, sender: 77 });
    for (let i = 0; i < payloadBits; i += 1) {
      const one = [...bits];
      one[i] = 1 - one[i]!;
      expect(frameCodeOfBits(one)).toBeNull();
      if (i + 1 < payloadBits) {
        one[i + 1] = 1 - one[i + 1]!;
        expect(frameCodeOfBits(one)).toBeNull();
      }
    }
    expect(frameCodeOfBits(bits.slice(1))).toBeNull();
  });

  it('takes the CRC-8 with polynomial 0x07', () => {
    // "123456789" as bits: the polynomial's published check value is 0xF4.
    const bits = [...'123456789'].flatMap((ch) => [...ch.charCodeAt(0).toString(2).padStart(8, '0')].map(Number));
    expect(crc8(bits)).toBe(0xf4);
  });

  it('lays out quiet cell, marks and two-cell bits, so no payload run reaches three cells', () => {
    const cells = frameCodeCellsOf({ frame: 0, sender: 0 });
    expect(cells).toHaveLength(frameCodeCells);
    expect(cells.slice(0, 5)).toEqual([false, true, true, true, false]);
    expect(cells.slice(-5)).toEqual([false, true, true, true, false]);
    for (const value of [{ frame: 0, sender: 0 }, { frame: 2 ** 20 - 1, sender: 1023 }, { frame: 0x55555, sender: 0x2aa }]) {
      const inner = frameCodeCellsOf(value).slice(4, -4);
      let run = 1;
      for (let i = 1; i < inner.length; i += 1) {
        run = inner[i] === inner[i - 1] ? run + 1 : 1;
        expect(run).toBeLessThanOrEqual(2);
      }
    }
  });

  it('gives each sender id a short id of its own, never 0', () => {
    const ids = ['out-1', 'out-2', 'out-3', 'scr-1-1', 'scr-1-2', 'scr-2-1'].map(frameCodeSenderId);
    expect(new Set(ids).size).toBe(ids.length);
    for (const id of ids) expect(id).toBeGreaterThan(0);
    expect(frameCodeSenderId('out-1')).toBe(frameCodeSenderId('out-1'));
  });
});

describe('frame code geometry', () => {
  it.each([
    [1920, 1080, 20], [3840, 2160, 40], [1280, 720, 13], [1080, 1920, 11], [640, 360, 6], [64, 64, 2],
  ])('%i × %i: cells of %i px, the box inside the card one cell above its bottom edge', (W, H, cell) => {
    expect(frameCodeCell(W, H)).toBe(cell);
    const [x, y, w, h] = frameCodeBox(W, H, { x: 0.5, y: frameCodeDefaultY(W, H) });
    expect([w, h]).toEqual([frameCodeCells * cell, 4 * cell]);
    if (W >= 640) {
      expect(x).toBeGreaterThanOrEqual(0);
      expect(x + w).toBeLessThanOrEqual(W);
      expect(y + h).toBe(H - cell);
    }
  });
});

function codePicture(W: number, H: number, value: FrameCodeValue, anchor = { x: 0.5, y: frameCodeDefaultY(W, H) }): Picture {
  const p = blankPicture(W, H);
  drawFrameCode(rasterContext(p), W, H, value, anchor);
  return p;
}

type Step = (p: Picture) => Picture;
const scaleTo = (w: number, h: number): Step => (p) => scalePicture(p, w, h);
const shift = (dx: number, dy: number): Step => (p) => shiftPicture(p, dx, dy);
const limited: Step = (p) => mapLevels(p, toLimited);
const full: Step = (p) => mapLevels(p, toFull);

describe('frame code reader', () => {
  // Card size, steps of the chain, the factor it scales by and the shift in x and y.
  it.each<[string, number, number, Step[], number, number, number?]>([
    ['as sent', 1920, 1080, [], 1, 0],
    ['×0.25', 1920, 1080, [scaleTo(480, 270)], 0.25, 0],
    ['×0.5 through 4:2:0', 1920, 1080, [scaleTo(960, 540), through420], 0.5, 0],
    ['1080p to 720p', 1920, 1080, [scaleTo(1280, 720)], 2 / 3, 0],
    ['×1.5', 1280, 720, [scaleTo(1920, 1080)], 1.5, 0],
    ['×4', 640, 360, [scaleTo(2560, 1440)], 4, 0],
    ['4:2:0', 1920, 1080, [through420], 1, 0],
    ['1 px right and down', 1920, 1080, [shift(1, 1)], 1, 1, 1],
    ['1 px left', 1920, 1080, [shift(-1, 0)], 1, -1],
    ['full range taken for limited', 1920, 1080, [limited], 1, 0],
    ['limited range taken for full', 1920, 1080, [limited, full, full], 1, 0],
    ['720p, 4:2:0, shifted, limited', 1920, 1080, [scaleTo(1280, 720), through420, shift(1, 0), limited], 2 / 3, 1],
    ['×0.25 of 4K, 4:2:0', 3840, 2160, [scaleTo(960, 540), through420], 0.25, 0],
  ])('%s', (_name, W, H, steps, scale, dx, dy = 0) => {
    const value = { frame: 1234, sender: frameCodeSenderId('out-1') };
    const picture = steps.reduce((p, step) => step(p), codePicture(W, H, value));
    const reading = readFrameCode(picture);
    expect(reading?.value).toEqual(value);
    const [x0, y0] = frameCodeBox(W, H, { x: 0.5, y: frameCodeDefaultY(W, H) });
    const cell = frameCodeCell(W, H);
    expect(reading!.cellX).toBeCloseTo(cell * scale, 1);
    expect(Math.abs(reading!.cellY - cell * scale)).toBeLessThan(0.6);
    expect(Math.abs(reading!.left - (x0 * scale + dx))).toBeLessThan(0.35);
    expect(Math.abs(reading!.top - (y0 * scale + dy))).toBeLessThan(0.6);
  });

  it('reports the black and white levels, so a range change shows', () => {
    const value = { frame: 5, sender: 9 };
    const sent = readFrameCode(codePicture(1280, 720, value))!;
    expect(sent.white).toEqual([255, 255, 255]);
    expect(sent.black).toEqual([0, 0, 0]);
    const squeezed = readFrameCode(limited(codePicture(1280, 720, value)))!;
    for (const v of squeezed.white) expect(v).toBeCloseTo(235, 0);
    for (const v of squeezed.black) expect(v).toBeCloseTo(16, 0);
  });

  it('reads a code dragged anywhere, and finds none in a picture without one', () => {
    const value = { frame: 77, sender: 300 };
    const reading = readFrameCode(codePicture(1920, 1080, value, { x: 0.45, y: 0.2 }));
    expect(reading?.value).toEqual(value);
    expect(readFrameCode(blankPicture(640, 360))).toBeNull();
  });

  // libx264 at a fixed quantiser of 44: the blocky end of what a stream carries.
  it.skipIf(!hasFfmpeg()).each([[1280, 720], [480, 270]])('reads a 1080p card scaled to %i × %i through H.264 4:2:0 at a low bitrate', (w, h) => {
    const value = { frame: 4321, sender: 17 };
    const sent = scalePicture(codePicture(1920, 1080, value), w, h);
    const decoded = x264RoundTrip(sent, 44);
    expect(readFrameCode(decoded)?.value).toEqual(value);
  });
});

describe('frame code on the card', () => {
  function drawCard(card: Partial<Card>, t: number, frameCodeSender?: number): { picture: Picture; hitboxes: Hitbox[] } {
    const W = card.width ?? 1280, H = card.height ?? 720;
    const ctx = new RecordingContext();
    const hitboxes: Hitbox[] = [];
    renderCard(ctx.asCanvas2D(), makeCard({ width: W, height: H, ...card }), t, { hitboxes, frameCodeSender });
    // Replays the solid fills onto a picture: the frame code is fills only.
    const picture = blankPicture(W, H);
    const raster = rasterContext(picture);
    for (const call of ctx.ops('fillRect')) {
      if (typeof call.state.fillStyle !== 'string' || !/^#[0-9a-f]{6}$/.test(call.state.fillStyle)) continue;
      raster.fillStyle = call.state.fillStyle;
      raster.fillRect(...(call.args as [number, number, number, number]));
    }
    return { picture, hitboxes };
  }

  it('is off by default', () => {
    expect(makeCard().showFrameCode).toBe(false);
    expect(drawCard({}, 0).hitboxes.map((h) => h.key)).not.toContain('frameCode');
  });

  it.each([
    [25, 0, 0], [25, 3.48, 87], [50, 9.98, 499], [29.97, 33, 989], [25, 62, 50],
  ])('at %f fps, time %f carries frame %i of the loop and the sender passed', (fps, t, frame) => {
    const card = { fps, duration: 60, showFrameCode: true, animation: 'swipe' as const, syncFlash: true };
    const { picture, hitboxes } = drawCard(card, t, 321);
    expect(readFrameCode(picture)?.value).toEqual({ frame, sender: 321 });
    expect(hitboxes.at(-1)!.key).toBe('frameCode');
  });

  it('follows its anchor', () => {
    const { hitboxes } = drawCard({ showFrameCode: true, layout: { frameCode: { x: 0.5, y: 0.1 } } }, 0);
    const box = hitboxes.find((h) => h.key === 'frameCode')!.bbox;
    expect(box[1] + box[3] / 2).toBeCloseTo(72, 0);
  });
});

function hasFfmpeg(): boolean {
  try {
    execFileSync('ffmpeg', ['-version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/** One frame through libx264 (4:2:0, 8 bit) at a high quantiser and back. */
function x264RoundTrip(p: Picture, qp: number): Picture {
  const size = `${p.width}x${p.height}`;
  const h264 = execFileSync('ffmpeg', [
    '-v', 'error', '-f', 'rawvideo', '-pix_fmt', 'rgba', '-s', size, '-i', '-',
    '-c:v', 'libx264', '-qp', String(qp), '-pix_fmt', 'yuv420p', '-f', 'h264', '-',
  ], { input: p.data, maxBuffer: 64 << 20 });
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-f', 'h264', '-i', '-', '-f', 'rawvideo', '-pix_fmt', 'rgba', '-'],
    { input: h264, maxBuffer: 64 << 20 });
  return { width: p.width, height: p.height, data: new Uint8Array(raw) };
}
