// Every element of the editor's document, looked up once and typed. A missing
// element is a broken document: fail at start-up, not at first use.

function find<T extends HTMLElement>(id: string, kind: { new (): T; name: string }): T {
  const element = document.getElementById(id);
  if (!(element instanceof kind)) throw new Error(`the document lacks the ${kind.name} #${id}`);
  return element;
}

const input = (id: string) => find(id, HTMLInputElement);
const select = (id: string) => find(id, HTMLSelectElement);
const button = (id: string) => find(id, HTMLButtonElement);
const element = (id: string) => find(id, HTMLElement);

function resolve() {
  return {
    body: document.body,
    historyBar: element('historyBar'),
    undoButton: button('undoButton'),
    redoButton: button('redoButton'),
    historyStatus: element('historyStatus'),
    recoveryNotice: element('recoveryNotice'),
    recoveryText: element('recoveryText'),
    recoveryDismiss: button('recoveryDismiss'),
    splash: element('splash'),
    splashList: element('splashList'),
    splashStatus: element('splashStatus'),
    newProject: button('newProject'),
    importProject: button('importProject'),
    workspace: element('workspace'),
    sidePanel: element('sidePanel'),
    panels: [...document.querySelectorAll<HTMLDetailsElement>('details.panel[data-panel]')],
    modeMarked: [...document.querySelectorAll<HTMLElement>('[data-mode]')],
    tabSplash: button('tabSplash'),
    tabCard: button('tabCard'),
    tabProject: button('tabProject'),
    editBanner: element('editBanner'),
    bannerText: element('bannerText'),
    backButton: button('backButton'),
    saveProject: button('saveProject'),
    importButton: button('importButton'),
    saveCard: button('saveCard'),
    fileStatus: element('fileStatus'),
    storeWarning: element('storeWarning'),
    importPicker: input('importPicker'),
    logoPicker: input('logoPicker'),
    addOutput: button('addOutput'),
    outputList: element('outputList'),
    addSurface: button('addScreen'),
    surfaceList: element('screenList'),
    outPreset: select('outPreset'),
    outWidth: input('outWidth'),
    outHeight: input('outHeight'),
    outAnimation: select('outAnimation'),
    outAnimAngle: input('outAnimAngle'),
    outAnimColor: input('outAnimColor'),
    preset: select('preset'),
    fps: select('fps'),
    timecodeStart: input('timecodeStart'),
    timecodeHint: element('timecodeHint'),
    width: input('width'),
    height: input('height'),
    ledBox: element('ledBox'),
    ledHint: element('ledHint'),
    elementToggles: element('elementToggles'),
    resetLayout: button('resetLayout'),
    addText: button('addText'),
    addLogo: button('addLogo'),
    overlayList: element('overlayList'),
    ndiPanel: find('ndiPanel', HTMLDetailsElement),
    ndiStatus: element('ndiStatus'),
    ndiList: element('ndiList'),
    exportProgress: find('exportProgress', HTMLProgressElement),
    exportStatus: element('exportStatus'),
    preview: find('preview', HTMLCanvasElement),
    playPause: button('playPause'),
    scrub: input('scrub'),
    timeReadout: element('timeReadout'),
    previewNote: element('previewNote'),
  };
}

export type EditorDocument = ReturnType<typeof resolve>;

let resolved: EditorDocument | undefined;

/** The editor's elements (resolved on first use, which start-up makes). */
export function ui(): EditorDocument {
  resolved ??= resolve();
  return resolved;
}

/** A bound setting control by id (bindings name their control once, in their table). */
export function control(id: string): HTMLInputElement | HTMLSelectElement {
  const found = document.getElementById(id);
  if (found instanceof HTMLInputElement || found instanceof HTMLSelectElement) return found;
  throw new Error(`the document lacks the control #${id}`);
}
