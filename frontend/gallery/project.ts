// Developer page: a two-output project drawn as output maps (with selection
// marks, as the preview shows them) and as the project canvas.
import { drawOutputMap, drawProjectCanvas, loadState, projectCanvasSize, state, type OutputRecord } from '../project/index';
import type { Canvas2D } from '../render/index';

const demo = {
  mode: 'project',
  project: {
    outputs: [
      {
        id: 1, name: 'STAGE', width: 1920, height: 1080, px: 0, py: 0,
        screens: [
          { id: 2, label: 'S/L', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', include: true, card: { title: 'LEFT' } },
          {
            id: 3, label: 'S/R', x: 1060, y: 260, w: 760, h: 428, color: '#ff5a5a', include: true, rot: 30,
            card: { bg: 'grey', title: 'ROTATED 30°', overlays: [{ id: 1, type: 'text', x: 0.95, y: 0.85, text: 'CLIPPED', size: 0.12, color: '#000000', bgOn: true, bgColor: '#ffcc00' }] },
          },
        ],
      },
      {
        id: 2, name: 'LED WALL', width: 1920, height: 1080, px: 1920, py: 0,
        animation: 'swipe', animAngle: '', animColor: '#00e08a',
        screens: [
          { id: 4, label: 'US', x: 0, y: 0, w: 960, h: 640, color: '#ffcc00', include: true, card: { pattern: 'led', panelW: 160, panelH: 160, panelsX: 6, panelsY: 4 } },
          { id: 5, label: 'DS', x: 960, y: 540, w: 960, h: 540, color: '#4da3ff', include: true, card: { pattern: 'smpte' } },
        ],
      },
    ],
  },
};

function context(id: string, width: number, height: number): Canvas2D {
  const canvas = document.getElementById(id) as HTMLCanvasElement;
  canvas.width = width;
  canvas.height = height;
  return canvas.getContext('2d')!;
}

function drawMap(id: string, output: OutputRecord, time: number, selectedSurfaceId: number): void {
  document.getElementById(`${id}Title`)!.textContent = `Output map: ${output.name} at ${time} s`;
  drawOutputMap(context(id, output.width, output.height), state, output, time, { showSelection: true, selectedSurfaceId });
}

loadState(demo);
const [stage, wall] = state.project.outputs as [OutputRecord, OutputRecord];
drawMap('map1', stage, 1.2, 3);
drawMap('map2', wall, 3.5, 4);
const [width, height] = projectCanvasSize(state);
drawProjectCanvas(context('canvas', width, height), state, 3.5, { selectedOutputId: 2 });
document.body.dataset.ready = 'true';
