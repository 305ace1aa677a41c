// The side panels' open/closed memory, kept beside the projects.
import { isRecord } from '../serialize';
import { panelsKey, readJson, writeText } from './store';

/** Panel name → open. Anything stored that is not such a map reads as empty. */
export function readPanelMemory(): Record<string, boolean> {
  const stored = readJson(panelsKey);
  const memory: Record<string, boolean> = {};
  if (!isRecord(stored)) return memory;
  for (const [name, open] of Object.entries(stored)) {
    if (typeof open === 'boolean') memory[name] = open;
  }
  return memory;
}

/** Stores the map; a refusal of the store is ignored (the panels simply open as at first start). */
export function writePanelMemory(memory: Record<string, boolean>): void {
  writeText(panelsKey, JSON.stringify(memory));
}
