// Which outputs and surfaces of the open project stream, under which ids and names.
import { num, outputSourceId, surfaceSourceId, type OutputRecord, type SurfaceRecord, type State } from '../project';

export { outputSourceId, surfaceSourceId };

/** A source the project asks for: an output ("out-…") or a surface ("scr-…"). */
export interface WantedSource {
  id: string;
  name: string;
  w: number;
  h: number;
  output: OutputRecord;
  /** The surface streamed; absent for an output's whole raster. */
  surface?: SurfaceRecord;
}

/**
 * The wanted sources in order: each ticked output, then its ticked surfaces.
 * A surface streams whether or not its output does.
 */
export function wantedSources(state: State): WantedSource[] {
  const outputs = Array.isArray(state.project?.outputs) ? state.project.outputs : [];
  const wanted: WantedSource[] = [];
  for (const output of outputs) {
    if (output.ndi === true) {
      wanted.push({
        id: outputSourceId(output), name: `BARSMITH - ${output.name}`,
        w: num(output.width), h: num(output.height), output,
      });
    }
    const surfaces = Array.isArray(output.screens) ? output.screens : [];
    for (const surface of surfaces) {
      if (surface.ndi !== true) continue;
      wanted.push({
        id: surfaceSourceId(output, surface), name: `BARSMITH - ${output.name} ${surface.label}`,
        w: num(surface.w), h: num(surface.h), output, surface,
      });
    }
  }
  return wanted;
}
