// A page for browser tests and benchmarks of the preview and the lists
// without the rest of the editor: a canvas, the transport, the three lists
// and a small editor over the live state that counts what it is asked to do.
import {
  changeVersion, commit, defaultCard, deriveSurfaceCard, draft, edit, loadState, pictureVersion, state, subscribe,
  type OutputRecord,
} from '../../../project';
import type { Card } from '../../../render';
import { typedStep } from '../../bindings';
import { controlsOrigin } from '../../bindings';
import type { HubEntry } from '../../../project';
import { followEdits, makeOutputList, makeOverlayList, makeSurfaceList, makeSplashList } from '../../lists';
import { initPreview, type PreviewHandle } from '../index';
import type { EditorMode, PreviewEditor } from '../types';

export interface HarnessCalls {
  save: number;
  openOutput: number[];
  renderOutputList: number;
  renderSurfaceList: number;
  renderOverlayList: number;
  beeps: number;
  editSurface: number[];
}

const outputPresets = [
  { label: 'HD 1920×1080', size: [1920, 1080] as const },
  { label: 'UHD 3840×2160', size: [3840, 2160] as const },
  { label: 'Dual HD 3840×1080', size: [3840, 1080] as const },
  { label: 'Dual UHD 7680×2160', size: [7680, 2160] as const },
  { label: 'Custom', size: null },
];

const unsubscribe: Array<() => void> = [];

/** Mounts a fresh harness over a default state, stopping the previous one. */
export function mountHarness(displayWidth = 960, skipUnchangedWhilePaused = true) {
  (window as unknown as { harness?: Harness }).harness?.preview.stop();
  loadState({});
  // The loaded record is where the next edit starts from.
  commit('', { tracked: false });
  const doc = document;
  doc.body.innerHTML = `
    <canvas id="preview" style="width:${displayWidth}px;display:block"></canvas>
    <button id="playPause" type="button">Pause</button>
    <input type="range" id="scrub" />
    <span id="timeReadout">00:00</span>
    <input type="text" id="title" />
    <div id="outputList"></div><div id="screenList"></div><div id="overlayList"></div>
    <div id="splashList"></div><p id="splashStatus"></p>`;
  const find = (id: string) => doc.getElementById(id)!;

  const open = { mode: 'card' as EditorMode, activeOutputId: null as number | null, editingSurfaceId: null as number | null, exporting: false };
  const vars = {
    playing: false, playhead: 0, selectedOverlayId: null as number | null, selectedSurfaceId: null as number | null, selectedOutputId: null as number | null,
    get activeOutputId() { return open.activeOutputId; },
    set activeOutputId(id: number | null) { open.activeOutputId = id; },
    get editingSurfaceId() { return open.editingSurfaceId; },
    set editingSurfaceId(id: number | null) { open.editingSurfaceId = id; },
  };
  const calls: HarnessCalls = { save: 0, openOutput: [], renderOutputList: 0, renderSurfaceList: 0, renderOverlayList: 0, beeps: 0, editSurface: [] };

  const activeOutput = (): OutputRecord | undefined => state.project.outputs.find((o) => o.id === open.activeOutputId);
  const editingSurface = () => activeOutput()?.screens.find((s) => s.id === open.editingSurfaceId);
  const lists = { outputs: () => {}, surfaces: () => {}, overlays: () => {}, sync: (_s: unknown) => {} };

  const editor: PreviewEditor = {
    state,
    vars,
    currentMode: () => open.mode,
    activeOutput,
    editedCard: () => editingSurface()?.card ?? state,
    resolveActiveCard: (): Card => { const s = editingSurface(); return s ? deriveSurfaceCard(state, s) : state; },
    getSetting: (key) => {
      const s = editingSurface();
      if (s && key === 'width') return s.w;
      if (s && key === 'height') return s.h;
      return (s ? (s.card as unknown as Record<string, unknown>) : (state as unknown as Record<string, unknown>))[key];
    },
    projectOpen: () => true,
    exporting: () => open.exporting,
    openOutput: (id) => { calls.openOutput.push(id); },
    edit: (label, apply, options) => { edit(label, apply, options); },
    draft: () => draft(),
    commit: (label, options) => { commit(label, options); },
    drawingVersion: () => `${changeVersion()}.${pictureVersion()}`,
    renderOverlayList: () => { calls.renderOverlayList += 1; lists.overlays(); },
    renderSurfaceList: () => { calls.renderSurfaceList += 1; lists.surfaces(); },
    renderOutputList: () => { calls.renderOutputList += 1; lists.outputs(); },
  };
  const listEditor = {
    ...editor,
    openOutput: editor.openOutput,
    editSurface: (id: number) => { calls.editSurface.push(id); },
    saveOutputFile: () => {},
    typedStep,
    outputPresets,
  };
  // Each committed edit is what the editor stores: the harness counts them as saves.
  for (const stop of unsubscribe.splice(0)) stop();
  unsubscribe.push(subscribe((change) => {
    if (change.kind === 'edit' || change.kind === 'undo' || change.kind === 'redo') calls.save += 1;
  }));
  followEdits({
    currentMode: () => open.mode,
    subscribe: (listener) => { unsubscribe.push(subscribe(listener)); },
    controlsOrigin,
    renderOutputList: editor.renderOutputList,
    renderSurfaceList: editor.renderSurfaceList,
    renderOverlayList: editor.renderOverlayList,
    draggedSurfaces: () => activeOutput()?.screens ?? [],
    syncSurfaceFields: (s) => lists.sync(s),
  });
  lists.outputs = makeOutputList(find('outputList'), listEditor);
  const surfaceList = makeSurfaceList(find('screenList'), listEditor);
  lists.surfaces = surfaceList.renderSurfaceList;
  lists.sync = (s) => surfaceList.syncSurfaceFields(s as never);
  lists.overlays = makeOverlayList(find('overlayList'), listEditor);

  const hub: { projects: HubEntry[] } = { projects: [] };
  const answers: boolean[] = [];
  const deleted: string[] = [];
  const renderSplashList = makeSplashList({ list: find('splashList'), status: find('splashStatus') }, {
    loadHub: () => hub,
    openProject: () => {},
    renameProject: (id, name) => { const e = hub.projects.find((p) => p.id === id); if (e) e.name = name; },
    exportProject: () => {},
    duplicateProject: () => {},
    deleteProject: (id) => { deleted.push(id); hub.projects = hub.projects.filter((p) => p.id !== id); },
    // The desktop host answers later: resolve on the next turn.
    confirm: () => new Promise((resolve) => setTimeout(() => resolve(answers.shift() ?? false), 10)),
  });

  const preview: PreviewHandle = initPreview({
    editor,
    canvas: find('preview') as HTMLCanvasElement,
    playPause: find('playPause') as HTMLButtonElement,
    scrub: find('scrub') as HTMLInputElement,
    timeReadout: find('timeReadout'),
    beep: () => { calls.beeps += 1; },
    skipUnchangedWhilePaused,
  });
  preview.start();

  /** Changes the record as the editor does: one committed edit. */
  const change = (apply: () => void, label = 'edit') => { edit(label, apply); };
  const harness = { defaultCard, state, vars, open, calls, preview, lists, hub, answers, deleted, renderSplashList, edit: change };
  (window as unknown as { harness: typeof harness }).harness = harness;
  return harness;
}

export type Harness = ReturnType<typeof mountHarness>;
