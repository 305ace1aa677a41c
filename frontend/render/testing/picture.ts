// Pictures for frame code tests: a small rasteriser for the fills the code
// draws, and what a chain between sender and receiver does to a picture
// (scaling, 4:2:0 chroma, a shift, range and colour changes).
import type { Canvas2D } from '../canvas';
import type { Picture } from './frameCodeReader';

export function blankPicture(width: number, height: number, grey = 64): Picture {
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < data.length; i += 4) {
    // A busy background: diagonal stripes of two greys either side of the threshold.
    const x = (i / 4) % width, y = Math.floor(i / 4 / width);
    const v = ((x + y) >> 4) % 2 === 0 ? grey : 255 - grey;
    data[i] = v; data[i + 1] = v; data[i + 2] = v; data[i + 3] = 255;
  }
  return { width, height, data };
}

/** A 2D context that fills whole-pixel rectangles in solid "#rrggbb" colours, enough for the frame code. */
export function rasterContext(p: Picture): Canvas2D {
  let fill = [0, 0, 0];
  const context = {
    set fillStyle(colour: string) {
      const n = parseInt(colour.slice(1), 16);
      fill = [(n >> 16) & 255, (n >> 8) & 255, n & 255];
    },
    fillRect(x: number, y: number, w: number, h: number) {
      for (let j = Math.max(0, Math.round(y)); j < Math.min(p.height, Math.round(y + h)); j += 1) {
        for (let i = Math.max(0, Math.round(x)); i < Math.min(p.width, Math.round(x + w)); i += 1) {
          const k = 4 * (j * p.width + i);
          p.data[k] = fill[0]!; p.data[k + 1] = fill[1]!; p.data[k + 2] = fill[2]!;
        }
      }
    },
  };
  return context as unknown as Canvas2D;
}

function at(p: Picture, x: number, y: number, c: number): number {
  const xi = Math.min(p.width - 1, Math.max(0, x)), yi = Math.min(p.height - 1, Math.max(0, y));
  return p.data[4 * (yi * p.width + xi) + c]!;
}

/**
 * The picture scaled to width × height: an area average when shrinking (as
 * a scaler's filter does), bilinear when growing.
 */
export function scalePicture(p: Picture, width: number, height: number): Picture {
  const out = new Uint8Array(width * height * 4);
  const sx = p.width / width, sy = p.height / height;
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      for (let c = 0; c < 4; c += 1) {
        let v: number;
        if (sx >= 1 && sy >= 1) {
          const x0 = x * sx, x1 = x0 + sx, y0 = y * sy, y1 = y0 + sy;
          let sum = 0, area = 0;
          for (let j = Math.floor(y0); j < Math.ceil(y1); j += 1) {
            const wy = Math.min(j + 1, y1) - Math.max(j, y0);
            for (let i = Math.floor(x0); i < Math.ceil(x1); i += 1) {
              const w = (Math.min(i + 1, x1) - Math.max(i, x0)) * wy;
              sum += w * at(p, i, j, c);
              area += w;
            }
          }
          v = sum / area;
        } else {
          const fx = (x + 0.5) * sx - 0.5, fy = (y + 0.5) * sy - 0.5;
          const ix = Math.floor(fx), iy = Math.floor(fy), ax = fx - ix, ay = fy - iy;
          v = (1 - ay) * ((1 - ax) * at(p, ix, iy, c) + ax * at(p, ix + 1, iy, c))
            + ay * ((1 - ax) * at(p, ix, iy + 1, c) + ax * at(p, ix + 1, iy + 1, c));
        }
        out[4 * (y * width + x) + c] = Math.round(v);
      }
    }
  }
  return { width, height, data: out };
}

/** Through 8-bit Y'CbCr (BT.709, full range) with chroma averaged over 2 × 2 pixels, and back. */
export function through420(p: Picture): Picture {
  const { width, height } = p;
  const out = new Uint8Array(p.data.length);
  const clamp = (v: number): number => Math.min(255, Math.max(0, Math.round(v)));
  for (let y = 0; y < height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      let cb = 0, cr = 0, n = 0;
      const ys: number[] = [];
      for (let j = y; j < Math.min(height, y + 2); j += 1) {
        for (let i = x; i < Math.min(width, x + 2); i += 1) {
          const r = at(p, i, j, 0), g = at(p, i, j, 1), b = at(p, i, j, 2);
          const l = 0.2126 * r + 0.7152 * g + 0.0722 * b;
          ys.push(clamp(l));
          cb += (b - l) / 1.8556;
          cr += (r - l) / 1.5748;
          n += 1;
        }
      }
      cb = Math.round(cb / n);
      cr = Math.round(cr / n);
      let k = 0;
      for (let j = y; j < Math.min(height, y + 2); j += 1) {
        for (let i = x; i < Math.min(width, x + 2); i += 1) {
          const l = ys[k++]!;
          const r = l + 1.5748 * cr, b = l + 1.8556 * cb;
          const g = (l - 0.2126 * r - 0.0722 * b) / 0.7152;
          const o = 4 * (j * width + i);
          out[o] = clamp(r); out[o + 1] = clamp(g); out[o + 2] = clamp(b); out[o + 3] = 255;
        }
      }
    }
  }
  return { width, height, data: out };
}

/** Moved by dx, dy whole pixels; the uncovered edge is black. */
export function shiftPicture(p: Picture, dx: number, dy: number): Picture {
  const out = new Uint8Array(p.data.length);
  for (let y = 0; y < p.height; y += 1) {
    for (let x = 0; x < p.width; x += 1) {
      const o = 4 * (y * p.width + x);
      const sx = x - dx, sy = y - dy;
      out[o + 3] = 255;
      if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) continue;
      for (let c = 0; c < 3; c += 1) out[o + c] = at(p, sx, sy, c);
    }
  }
  return { ...p, data: out };
}

/** Each channel through f. */
export function mapLevels(p: Picture, f: (v: number, channel: number) => number): Picture {
  const out = new Uint8Array(p.data.length);
  for (let i = 0; i < p.data.length; i += 1) {
    const c = i % 4;
    out[i] = c === 3 ? 255 : Math.min(255, Math.max(0, Math.round(f(p.data[i]!, c))));
  }
  return { ...p, data: out };
}

/** Full-range values squeezed into 16–235, as a chain that takes full range for limited does. */
export const toLimited = (v: number): number => 16 + (v * 219) / 255;
/** Limited range stretched to full (values outside 16–235 clip), the opposite mistake. */
export const toFull = (v: number): number => ((v - 16) * 255) / 219;
