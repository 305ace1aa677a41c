// The drawing-surface operations the renderer uses: the web 2D canvas
// interface, narrowed so a recording context can stand in for tests.

export type Surface = Pick<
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

/** A small off-screen RGBA surface, usable as a pattern tile. */
export interface TileSurface {
  readonly width: number;
  readonly height: number;
  getContext(kind: '2d'): Pick<CanvasRenderingContext2D, 'fillStyle' | 'fillRect' | 'clearRect' | 'createImageData' | 'putImageData'> | null;
}

export type TileFactory = (width: number, height: number) => TileSurface;

function defaultTileFactory(width: number, height: number): TileSurface {
  return new OffscreenCanvas(width, height) as unknown as TileSurface;
}

let tileFactory: TileFactory = defaultTileFactory;

/** Makes an off-screen tile through the current factory (tests swap it out). */
export function makeTileSurface(width: number, height: number): TileSurface {
  return tileFactory(width, height);
}

/** Replaces the tile factory; returns the previous one so tests can put it back. */
export function setTileFactory(factory: TileFactory): TileFactory {
  const previous = tileFactory;
  tileFactory = factory;
  return previous;
}
