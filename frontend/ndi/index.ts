// The NDI streaming client's public names. The editor calls `initNdiClient`
// once at start-up and `syncNdiSenders` after every save, after opening a
// project and after returning to the projects splash.
import type { NdiClientRecord } from '../project';
import { createNdiClient, type NdiSnapshot } from './client';
import { wantedSources, type WantedSource } from './sources';

const client = createNdiClient();
let clientState: NdiClientRecord['state'] | undefined;
let clientActive: (() => boolean) | undefined;

/** Keeps the record, shows the panel in the host and asks the host for the runtime. */
export function initNdiClient(record: NdiClientRecord): void {
  clientState = record.state;
  clientActive = record.isActive;
  client.init(record);
}

/** Starts, restarts and stops senders to match the open project; refreshes the panel. */
export function syncNdiSenders(): void {
  client.sync();
}

/** One timer tick: draws and sends a frame of every active sender. */
export function sendNdiFrames(): void {
  client.sendFrames();
}

/** Shows the runtime, sender count, skipped frames and last error in the status line. */
export function updateNdiStatus(): void {
  client.updateStatus();
}

/** Rebuilds the check-box list from the open project. */
export function renderNdiList(): void {
  client.renderList();
}

/** The sources the open project asks for (empty until the runtime is known to be there). */
export function ndiSources(): WantedSource[] {
  const snapshot = client.snapshot();
  if (!clientState || !clientActive?.() || snapshot.runtimeFound !== true) return [];
  return wantedSources(clientState);
}

/** The operations the editor calls through its seams. */
export interface NdiSeams {
  initNdiClient(record: NdiClientRecord): void;
  syncNdiSenders(): void;
}

/**
 * Plugs the client into the editor: `register` is the editor's
 * `registerSeams`, handed in by the entry point so that this folder does not
 * depend on the editor. Outside the host the client only hides its panel and
 * never asks the host anything.
 */
export function registerNdi(register: (seams: NdiSeams) => void): void {
  register({ initNdiClient, syncNdiSenders });
}

/** What the client is doing, for the automation hook. */
export function ndiClientSnapshot(): NdiSnapshot {
  return client.snapshot();
}

export { createNdiClient, maxFramesInFlight, browserPlatform } from './client';
export type { NdiClient, NdiElements, NdiPlatform, NdiSnapshot, PixelSurface } from './client';
export type { NdiClientRecord } from '../project';
export { wantedSources, outputSourceId, screenSourceId, type WantedSource } from './sources';
export { statusText, ndiToolsAddress, unavailableText, type StatusFacts } from './status';
export { fillNdiList, type ListOptions } from './list';
