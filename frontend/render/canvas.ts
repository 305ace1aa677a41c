// The 2D drawing context the renderer draws on: the web 2D canvas interface,
// narrowed to the operations the layers use so a recording context can stand
// in for tests. (A "surface" is the project's rectangle record, never this.)

export type Canvas2D = Pick<
  CanvasRenderingContext2D,
  | 'save' | 'restore'
  | 'fillStyle' | 'strokeStyle' | 'lineWidth' | 'font' | 'textAlign' | 'textBaseline'
  | 'globalAlpha' | 'imageSmoothingEnabled'
  | 'fillRect' | 'strokeRect' | 'clearRect'
  | 'beginPath' | 'moveTo' | 'lineTo' | 'closePath' | 'arc' | 'rect' | 'fill' | 'stroke' | 'clip'
  | 'fillText' | 'measureText' | 'setLineDash'
  | 'translate' | 'rotate' | 'scale'
  | 'createLinearGradient' | 'createPattern' | 'drawImage'
>;

/** A small off-screen RGBA canvas, usable as a pattern tile. */
export interface TileCanvas {
  readonly width: number;
  readonly height: number;
  getContext(kind: '2d'): Pick<CanvasRenderingContext2D, 'fillStyle' | 'fillRect' | 'clearRect' | 'createImageData' | 'putImageData'> | null;
}

export type TileFactory = (width: number, height: number) => TileCanvas;

function defaultTileFactory(width: number, height: number): TileCanvas {
  return new OffscreenCanvas(width, height) as unknown as TileCanvas;
}

let tileFactory: TileFactory = defaultTileFactory;

/** Makes an off-screen tile through the current factory (tests swap it out). */
export function makeTileCanvas(width: number, height: number): TileCanvas {
  return tileFactory(width, height);
}

/** Replaces the tile factory; returns the previous one so tests can put it back. */
export function setTileFactory(factory: TileFactory): TileFactory {
  const previous = tileFactory;
  tileFactory = factory;
  return previous;
}
