// The project canvas: every output map at its project position on one dark
// canvas, each with a frame and a name tab.
import { sansStack, type Canvas2D } from '../render/index';
import { drawsWholePixels, outputsCoverCanvas } from './coverage';
import { drawOutputMap, type MapHitbox } from './outputMap';
import { readOutput } from './outputSchema';
import type { State } from './record';

export interface CanvasOptions {
  /** Passed by the preview like the map's; the canvas marks its selection through selectedOutputId alone. */
  showSelection?: boolean;
  /** The output whose frame is drawn white and dashed. */
  selectedOutputId?: number | null;
  /** Emptied, then filled with one "output-move-<id>" box per output. */
  hitboxes?: MapHitbox[];
}

export const minCanvasWidth = 640;
export const minCanvasHeight = 360;

/** [width, height] covering every output from the origin, at least 640 × 360. */
export function projectCanvasSize(state: Pick<State, 'project'>): [number, number] {
  let width = minCanvasWidth, height = minCanvasHeight;
  for (const o of state.project.outputs.map(readOutput)) {
    width = Math.max(width, o.px + o.width);
    height = Math.max(height, o.py + o.height);
  }
  return [width, height];
}

/** Height of an output's name tab on the canvas. */
export function outputTabHeight(width: number, height: number): number {
  return Math.min(44, Math.max(16, Math.min(width, height) * 0.05));
}

/** Draws the whole project over (0, 0)–projectCanvasSize at time t. */
export function drawProjectCanvas(s: Canvas2D, state: State, t: number, options?: CanvasOptions | null): void {
  const hitboxes = options?.hitboxes;
  if (hitboxes) hitboxes.length = 0;
  const [CW, CH] = projectCanvasSize(state);
  const selected = options?.selectedOutputId;

  s.save();
  if (!(drawsWholePixels(s) && outputsCoverCanvas(state, CW, CH))) {
    s.fillStyle = '#131313';
    s.fillRect(0, 0, CW, CH);
  }
  for (const output of state.project.outputs.map(readOutput)) {
    const { px: ox, py: oy, width, height } = output;

    s.save();
    s.translate(ox, oy);
    s.beginPath();
    s.rect(0, 0, width, height);
    s.clip();
    // An output of a fractional size has a clip edge across pixels.
    const clipCutsPixels = !(Number.isInteger(width) && Number.isInteger(height));
    drawOutputMap(s, state, output.record, t, clipCutsPixels ? { clipCutsPixels } : undefined);
    s.restore();

    const isSelected = selected !== undefined && selected !== null && output.id === selected;
    s.strokeStyle = isSelected ? '#ffffff' : 'rgba(255,255,255,0.55)';
    if (isSelected) s.setLineDash([10, 7]);
    s.lineWidth = 2;
    s.strokeRect(ox + 1, oy + 1, width - 2, height - 2);
    if (isSelected) s.setLineDash([]);

    const T = outputTabHeight(width, height);
    const text = `${output.name}  ${width}×${height}`;
    s.font = `700 ${T * 0.55}px ${sansStack}`;
    s.textAlign = 'left';
    s.textBaseline = 'middle';
    const textWidth = s.measureText(text).width;
    s.fillStyle = '#ffffff';
    s.fillRect(ox, oy, textWidth + T * 0.8, T);
    s.fillStyle = '#000000';
    s.fillText(text, ox + T * 0.4, oy + T * 0.55);

    if (hitboxes) hitboxes.push({ key: `output-move-${output.id}`, bbox: [ox, oy, width, height] });
  }
  s.restore();
}
