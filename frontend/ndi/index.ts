// The NDI streaming client's public names. The entry point hands the client
// the live record and the change channel: it starts at start-up and
// re-synchronises its senders after every change of the open project, after
// opening one and after returning to the projects splash.
import { createNdiClient, type NdiClientRecord, type NdiSnapshot, type OutputLoad } from './client';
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

/** What the client needs of the open project; the entry point passes the project model's own. */
export interface NdiEditor {
  state: NdiClientRecord['state'];
  isActive(): boolean;
  /** Commits a ticked or unticked source as one edit. */
  commit(label: string): void;
  /** Hears every change of the open project. */
  subscribe(listener: (change: { kind: string }) => void): unknown;
  /** The panel's elements; looked up by id in the document when not given. */
  elements?: NdiClientRecord['elements'];
}

/**
 * The client as the editor starts it (start-up step 6). Outside the host the
 * client only hides its panel and never asks the host anything.
 */
export function registerNdi(editor: NdiEditor): { start(): void; load(): OutputLoad } {
  return {
    load: () => client.load(),
    start() {
      initNdiClient({
        state: editor.state, isActive: editor.isActive, save: () => editor.commit('change NDI sources'), elements: editor.elements,
      });
      // A drag's steps wait for its commit: the sources follow what is committed.
      editor.subscribe((change) => { if (change.kind !== 'draft') syncNdiSenders(); });
    },
  };
}

/** What the client is doing, for the automation hook. */
export function ndiClientSnapshot(): NdiSnapshot {
  return client.snapshot();
}

export { createNdiClient, maxFramesInFlight, browserPlatform } from './client';
export type { NdiClient, NdiClientRecord, NdiElements, NdiPlatform, NdiSnapshot, OutputLoad, PixelSurface } from './client';
export { wantedSources, outputSourceId, surfaceSourceId, type WantedSource } from './sources';
export { statusText, ndiToolsAddress, unavailableText, type StatusFacts } from './status';
export { fillNdiList, type ListOptions } from './list';
