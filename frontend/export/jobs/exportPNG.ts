// A still: one drawing on a canvas of its own, encoded as PNG by the platform.

export type CanvasFactory = (width: number, height: number) => HTMLCanvasElement;

function documentCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/**
 * Draws once, synchronously, on a new width × height canvas and yields the
 * PNG, or null when the platform cannot encode a canvas of that size.
 */
export function exportPNG(
  width: number,
  height: number,
  draw: (context: CanvasRenderingContext2D) => void,
  makeCanvas: CanvasFactory = documentCanvas,
): Promise<Blob | null> {
  const canvas = makeCanvas(width, height);
  const context = canvas.getContext('2d');
  if (!context) return Promise.resolve(null);
  draw(context);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}
