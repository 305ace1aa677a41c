// The live preview: the render tick, the transport, the window keys and the
// pointer wiring on the canvas.
import type { Canvas2D } from '../../render';
import { makeBeeper, platformAudioContext } from './beep';
import { drawPreview, fitCanvas, previewSize, sceneKey, strokeDraggedElement } from './frame';
import { createPacer, type OutputLoad } from './pacing';
import { advanceClock, beepWanted, readoutText, type Clock } from './playback';
import { canvasPoint, dragTo, endDrag, hoverCursor, newPointerState, pressAt, type PointerCanvas } from './pointer';
import { previewRefusal, showStageMessage, stageParts } from './stageMessage';
import { overlayName } from '../stepNames';
import type { PreviewEditor, PreviewHitbox } from './types';

export interface PreviewDeps {
  editor: PreviewEditor;
  canvas: HTMLCanvasElement;
  /** The transport: "Pause"/"Play" button, time slider and readout. */
  playPause: HTMLButtonElement;
  scrub: HTMLInputElement;
  timeReadout: HTMLElement;
  /** The list every drawing refills (the automation hook shows it); a new one when absent. */
  hitboxes?: PreviewHitbox[];
  /** Where the window keys are listened for; `window` when absent. */
  keyTarget?: Pick<Window, 'addEventListener' | 'removeEventListener'>;
  /** The high-resolution clock, ms (`performance.now`). */
  now?: () => number;
  /** The display-frame callback (`requestAnimationFrame` when absent). */
  requestFrame?: (tick: (stamp: number) => void) => number;
  cancelFrame?: (handle: number) => void;
  /** Plays one beep for a frame rate; the platform's audio context when absent. */
  beep?: (fps: number) => void;
  /** The live output's load: while sources stream, the playing preview yields to them. */
  outputLoad?: () => OutputLoad | undefined;
  /** Shown while the preview leaves frames out for the live output. */
  reducedNote?: { hidden: boolean };
  /** Runs `then` as the page's next task, after the window's rendering (a message to itself when absent). */
  afterRendering?: (then: () => void) => void;
  /**
   * While paused, draw only when the picture could have changed (default
   * true). A full-raster map of many surfaces takes long enough to draw
   * that redrawing it unchanged every display frame crowds out input.
   */
  skipUnchangedWhilePaused?: boolean;
}

export interface PreviewHandle {
  readonly elementHitboxes: PreviewHitbox[];
  /** Starts the display-frame loop (the listeners are bound at once). */
  start(): void;
  /** Presses the play/pause button. */
  togglePlay(): void;
  /** Runs one display frame (the loop calls it; tests may too). */
  tick(stamp: number): void;
  /** Makes the next frame draw even while paused. */
  invalidate(): void;
  /** Stops the loop and removes every listener. */
  stop(): void;
}

// One channel, made on first use: a message to itself comes back as a task of
// its own once the rendering that follows the current task is done.
let channel: MessageChannel | undefined;
const waiting: Array<() => void> = [];
function nextTask(then: () => void): void {
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => waiting.shift()?.();
  }
  waiting.push(then);
  channel.port2.postMessage(null);
}

function isElement(target: EventTarget | null, names: readonly string[]): boolean {
  const tag = (target as { tagName?: unknown } | null)?.tagName;
  return typeof tag === 'string' && names.includes(tag.toUpperCase());
}

/** Where Space keeps its own meaning: any input control, choice, text area or button. */
const spaceKeepers = ['INPUT', 'SELECT', 'TEXTAREA', 'BUTTON'];
/** Where Delete and Backspace edit text rather than delete an overlay. */
const textKeepers = ['INPUT', 'TEXTAREA'];

export function initPreview(deps: PreviewDeps): PreviewHandle {
  const { editor, canvas, playPause, scrub, timeReadout } = deps;
  const { vars } = editor;
  const now = deps.now ?? (() => performance.now());
  const requestFrame = deps.requestFrame ?? ((cb: (t: number) => void) => requestAnimationFrame(cb));
  const cancelFrame = deps.cancelFrame ?? ((h: number) => cancelAnimationFrame(h));
  const beep = deps.beep ?? makeBeeper(platformAudioContext);
  const keyTarget = deps.keyTarget ?? window;
  const skipUnchanged = deps.skipUnchangedWhilePaused ?? true;
  const hitboxes: PreviewHitbox[] = deps.hitboxes ?? [];
  const ps = newPointerState();
  const context = canvas.getContext('2d') as Canvas2D | null;
  const pointerCanvas = canvas as unknown as PointerCanvas;
  const stage = stageParts(canvas);
  const pacer = createPacer();
  const afterRendering = deps.afterRendering ?? nextTask;

  let clock: Clock = { playhead: vars.playhead, lastStamp: now(), lastSecond: -1 };
  let frameHandle: number | undefined;
  let running = false;
  // The paused-redraw check: what was drawn last and whether anything asked for more.
  let drawnKey = '';
  let invalid = true;

  function setLabel(): void {
    playPause.textContent = vars.playing ? 'Pause' : 'Play';
  }

  function togglePlay(): void {
    vars.playing = !vars.playing;
    setLabel();
  }

  function draw(): void {
    if (!context) return;
    const size = previewSize(editor);
    // A size the platform cannot draw never reaches the canvas: the stage says why instead.
    const refusal = previewRefusal(editor, size);
    showStageMessage(stage, refusal);
    if (refusal !== null) { hitboxes.length = 0; invalid = true; return; }
    const resized = fitCanvas(canvas, size);
    if (skipUnchanged && !vars.playing) {
      const key = sceneKey(editor, `${canvas.width}x${canvas.height}|${ps.drag?.kind === 'element' ? ps.drag.key : ''}`);
      if (!resized && !invalid && key === drawnKey) return;
      drawnKey = key;
    } else {
      drawnKey = '';
    }
    invalid = false;
    drawPreview(context, editor, vars.playhead, hitboxes);
    if (ps.drag?.kind === 'element') strokeDraggedElement(context, editor, ps.drag.key, hitboxes);
  }

  function tick(stamp: number): void {
    frameHandle = undefined;
    const { state } = editor;
    const exporting = editor.exporting();
    const advanced = advanceClock({ ...clock, playhead: vars.playhead }, stamp, {
      playing: vars.playing,
      exporting,
      duration: state.duration,
      fps: state.fps,
      beepWanted: () => beepWanted(editor.currentMode(), state, editor.activeOutput(), () => editor.resolveActiveCard()),
    });
    clock = advanced.clock;
    vars.playhead = clock.playhead;
    if (advanced.beep) beep(state.fps);

    // A drag, and a paused preview (which draws only on change), are never held back.
    const load = deps.outputLoad?.();
    const shown = pacer.shouldDraw(stamp, load, ps.drag !== null || !vars.playing);
    if (!exporting && editor.projectOpen()) {
      if (shown) {
        const started = now();
        draw();
        pacer.drew(stamp, now() - started);
        // The window's rendering of the drawing runs after this task: the
        // next task starts once it is done.
        if (load?.streaming) afterRendering(() => pacer.settled(now() - started));
      }
    } else {
      invalid = true;
    }
    const reduced = pacer.reduced(stamp);
    if (deps.reducedNote && deps.reducedNote.hidden === reduced) deps.reducedNote.hidden = !reduced;

    // The transport follows the picture, and is written only when it changes:
    // every write costs the page a layout and a paint of the window, which
    // beside live sources is time they need.
    if (shown) {
      const max = String(state.duration);
      if (scrub.max !== max) scrub.max = max;
      const position = String(vars.playhead);
      if (vars.playing && scrub.value !== position) scrub.value = position;
      const readout = readoutText(vars.playhead, state.duration, state.fps);
      if (timeReadout.textContent !== readout) timeReadout.textContent = readout;
    }
    if (running) frameHandle = requestFrame(tick);
  }

  const onPointerDown = (e: PointerEvent): void => {
    const p = canvasPoint(pointerCanvas, e.clientX, e.clientY);
    // The event's own time stamp (same clock) times a double press as the user made it,
    // however long the page took to get to the event.
    const at = e.timeStamp > 0 ? e.timeStamp : now();
    if (!pressAt(editor, ps, hitboxes, p, at)) return;
    try {
      pointerCanvas.setPointerCapture(e.pointerId);
    } catch {
      // A pointer that is no longer active cannot be captured; its release still ends the drag.
    }
  };
  // A move only changes records: the next display frame draws once for all
  // moves since the last, and not at all while they change nothing.
  const onPointerMove = (e: PointerEvent): void => {
    const p = canvasPoint(pointerCanvas, e.clientX, e.clientY);
    if (ps.drag) dragTo(editor, ps, p, canvas.width, canvas.height);
    else canvas.style.cursor = hoverCursor(editor, hitboxes, p);
  };
  const onPointerUp = (): void => endDrag(editor, ps);
  const onPointerCancel = (): void => endDrag(editor, ps);

  const onKeyDown = (e: KeyboardEvent): void => {
    const focus = (globalThis as { document?: Document }).document?.activeElement ?? null;
    if (e.code === 'Space') {
      if (isElement(focus, spaceKeepers)) return;
      e.preventDefault();
      togglePlay();
    } else if (e.code === 'Delete' || e.code === 'Backspace') {
      if (vars.selectedOverlayId === null || vars.selectedOverlayId === undefined || isElement(focus, textKeepers)) return;
      const overlays = editor.editedCard().overlays ?? [];
      const index = overlays.findIndex((o) => o.id === vars.selectedOverlayId);
      if (index < 0) return;
      editor.edit(`delete ${overlayName(overlays[index]!)}`, () => {
        overlays.splice(index, 1);
        vars.selectedOverlayId = null;
      });
    }
  };

  const onPlayPause = (): void => togglePlay();
  const onScrub = (): void => {
    vars.playing = false;
    setLabel();
    vars.playhead = Number(scrub.value) || 0;
  };

  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', onPointerCancel);
  // Capture can also end without a release reaching the canvas; after a release this finds no drag.
  canvas.addEventListener('lostpointercapture', onPointerCancel);
  keyTarget.addEventListener('keydown', onKeyDown as EventListener);
  playPause.addEventListener('click', onPlayPause);
  scrub.addEventListener('input', onScrub);

  scrub.min = '0';
  scrub.step = '0.01';
  setLabel();

  return {
    elementHitboxes: hitboxes,
    togglePlay,
    tick,
    start() {
      if (running) return;
      running = true;
      clock = { ...clock, lastStamp: now() };
      frameHandle = requestFrame(tick);
    },
    invalidate() { invalid = true; },
    stop() {
      running = false;
      if (frameHandle !== undefined) cancelFrame(frameHandle);
      canvas.removeEventListener('pointerdown', onPointerDown);
      canvas.removeEventListener('pointermove', onPointerMove);
      canvas.removeEventListener('pointerup', onPointerUp);
      canvas.removeEventListener('pointercancel', onPointerCancel);
      canvas.removeEventListener('lostpointercapture', onPointerCancel);
      keyTarget.removeEventListener('keydown', onKeyDown as EventListener);
      playPause.removeEventListener('click', onPlayPause);
      scrub.removeEventListener('input', onScrub);
    },
  };
}
