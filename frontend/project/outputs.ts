// Output operations on a state record. Each returns what it created (or
// whether it removed); the caller makes it an edit.
import { takeOutputId, takeSurfaceId } from './ids';
import { decodeOverlayImages } from './images';
import { completeCard, ProjectFormatError } from './normalize';
import { readOutput } from './outputSchema';
import { makeOutput, type OutputRecord, type SurfaceRecord, type State } from './record';
import { cloneRecord, isRecord, layOver } from './serialize';

/** The largest right edge of the outputs, but not less than 0: where a new output goes. */
function rightEdge(outputs: readonly OutputRecord[]): number {
  return outputs.map(readOutput).reduce((edge, o) => Math.max(edge, o.px + o.width), 0);
}

/** Appends "OUTPUT k+1" to the right of every output. */
export function addOutput(state: State): OutputRecord {
  const outputs = state.project.outputs;
  const output = makeOutput(takeOutputId(), `OUTPUT ${outputs.length + 1}`);
  output.px = rightEdge(outputs);
  output.py = 0;
  outputs.push(output);
  return output;
}

/** Appends a copy of the output 64 px down and right, with fresh output and surface ids. */
export function duplicateOutput(state: State, source: OutputRecord): OutputRecord {
  const output = cloneRecord(source);
  output.id = takeOutputId();
  output.name = `${source.name ?? ''} 2`;
  const { px, py } = readOutput(source);
  output.px = px + 64;
  output.py = py + 64;
  for (const surface of output.screens) {
    surface.id = takeSurfaceId();
    void decodeOverlayImages(surface.card.overlays);
  }
  state.project.outputs.push(output);
  return output;
}

/** Removes the output unless it is the project's only one. Returns whether it was removed. */
export function deleteOutput(state: State, output: OutputRecord): boolean {
  const outputs = state.project.outputs;
  const index = outputs.indexOf(output);
  if (outputs.length <= 1 || index < 0) return false;
  outputs.splice(index, 1);
  return true;
}

/**
 * Appends an output read from a file, to the right of every output, with a
 * fresh id for it and each of its surfaces and full default cards. Throws ProjectFormatError for data that is not an output.
 */
export function importOutput(state: State, data: unknown): OutputRecord {
  if (!isRecord(data)) throw new ProjectFormatError('the output is not a record');
  const stored = data.screens;
  if (stored !== undefined && stored !== null && (!Array.isArray(stored) || !stored.every(isRecord))) {
    throw new ProjectFormatError('the output\'s surfaces are not a list of records');
  }
  const output = layOver(makeOutput(0, 'OUTPUT'), data);
  output.id = takeOutputId();
  output.px = rightEdge(state.project.outputs);
  output.py = 0;
  output.screens = ((stored ?? []) as unknown[]).map((s) => {
    const surface = layOver({} as SurfaceRecord, s);
    surface.id = takeSurfaceId();
    surface.card = completeCard(surface.card);
    void decodeOverlayImages(surface.card.overlays);
    return surface;
  });
  state.project.outputs.push(output);
  return output;
}

