// The largest canvas the platforms draw. A canvas past these limits is
// created without complaint but draws nothing (or nothing past its edge), so a
// card, output or project beyond them is never handed to the platform: the
// caller shows the message instead. Measured with bench/canvas-limits (a fill
// read back at the far corner):
//   Chromium 156        65 535 px per side     268 435 456 px in all (16384 × 16384)
//   WebKitGTK 2.50.6    16 777 219 px per side 268 435 456 px in all (16384 × 16384)
// (WebKit's sides stop where its float coordinates lose whole pixels, 2^24.)
// The same for on-screen and off-screen canvases. One rule holds everywhere:
// the smaller of the two.

/** The longest side, in pixels, of a canvas that draws on every platform. */
export const maxCanvasSide = 65535;
/** The most pixels (width × height) of a canvas that draws on every platform. */
export const maxCanvasArea = 16384 * 16384;

/** What the canvas shows. */
export type CanvasSubject = 'Card' | 'Output' | 'Project';
/** What the canvas is for. */
export type CanvasUse = 'preview' | 'export' | 'ndi';

const useText: Record<CanvasUse, string> = {
  preview: 'preview',
  export: 'export',
  ndi: 'send over NDI',
};

/**
 * Null when a canvas of w × h (as stated by the record; the platform drops
 * fractions) can be drawn; otherwise the one-line message to show in its
 * place, naming the size and the limit it breaks.
 */
export function canvasTooLarge(w: number, h: number, subject: CanvasSubject = 'Output', use: CanvasUse = 'preview'): string | null {
  const size = `${w} × ${h} px`;
  const verb = useText[use];
  if (Number.isNaN(w) || Number.isNaN(h)) return `${subject} has no size to ${verb}: ${size}`;
  const width = Math.trunc(w), height = Math.trunc(h);
  if (width > maxCanvasSide || height > maxCanvasSide) {
    return `${subject} too large to ${verb}: ${size} (largest ${maxCanvasSide} px per side)`;
  }
  if (width < 1 || height < 1) return `${subject} too small to ${verb}: ${size} (at least 1 px per side)`;
  if (width * height > maxCanvasArea) {
    return `${subject} too large to ${verb}: ${size} (largest ${maxCanvasArea} px in all)`;
  }
  return null;
}
