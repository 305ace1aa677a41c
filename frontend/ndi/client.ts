// The NDI streaming client: keeps one host sender per ticked output or
// surface, draws each on its own timer and time base and pushes the pixels to
// the host; owns the NDI panel's status line and check-box list.
import { hasHost, ndiFrame, ndiStart, ndiStatus, ndiStop, sharedFramesSent } from '../host';
import { deriveSurfaceCard, drawOutputMap, type State } from '../project';
import { renderCard, type Canvas2D } from '../render';
import { splitDrawable, withRefusals } from './limits';
import { fillNdiList } from './list';
import { wantedSources, type WantedSource } from './sources';
import { statusText, unavailableText } from './status';
import { startFrameClock, type ClockTimers, type FrameClock } from './frameClock';
import { startFrameWorker } from './startFrameWorker';
import type { WorkerFrames } from './workerFrames';

/**
 * Frames a sender may have on their way to the host before a tick skips it.
 * A frame normally takes 7-20 ms from tick to answer; now and then it takes
 * 40-70 ms on a busy machine (a slow read-back, the page's main thread held
 * up), and at 50 fps a window of four rides that out where windows of two
 * and three still dropped frames. Two 1080p senders then fill the eight
 * slots of the host's frame region at most.
 */
export const maxFramesInFlight = 4;

/** What the editor hands the client at start-up. */
export interface NdiClientRecord {
  /** The live state record; the client keeps this very object. */
  state: State;
  /** True while a project is open. */
  isActive: () => boolean;
  /** Stores the open project; the editor's save then calls `syncNdiSenders`. */
  save: () => void;
  /** The panel's elements; looked up by id in the document when not given. */
  elements?: Partial<NdiElements>;
}

export interface NdiElements {
  ndiPanel: HTMLElement | null;
  ndiStatus: HTMLElement | null;
  ndiList: HTMLElement | null;
}

/** An off-screen drawing surface that reads its pixels back as RGBA bytes. */
export interface PixelSurface {
  context: Canvas2D;
  pixels(): Uint8ClampedArray;
}

/** The platform seams; tests replace them. */
export interface NdiPlatform {
  inHost: () => boolean;
  now: () => number;
  makeSurface: (w: number, h: number) => PixelSurface;
  drawCard: typeof renderCard;
  drawMap: typeof drawOutputMap;
  /**
   * Draws, reads back and sends frames in a worker when it can; undefined
   * (or absent) keeps all of it on this thread with the routines above.
   */
  makeFrameWorker?: () => WorkerFrames | undefined;
  /** The frame clock's timers (its time is `now`); the page's own when absent. */
  timers?: ClockTimers;
}

interface ActiveSender {
  id: string;
  name: string;
  w: number;
  h: number;
  fps: number;
  outputId: unknown;
  screenId: unknown;
  /** Where this thread draws the sender; none when the worker does. */
  surface?: PixelSurface;
  draw: (context: Canvas2D, t: number) => void;
  /** Frames sent whose reply has not come yet. */
  inFlight: number;
  /** Its first frame has been answered. */
  streaming: boolean;
}

export interface NdiClient {
  init(record: NdiClientRecord): void;
  sync(): void;
  /** Sends frame `frame` of the clock, or the frame of the time now when not given. */
  sendFrames(frame?: number): void;
  updateStatus(): void;
  renderList(): void;
  /** A read-only view for the automation hook and tests. */
  snapshot(): NdiSnapshot;
}

export interface NdiSnapshot {
  inHost: boolean;
  runtimeFound: boolean | undefined;
  senders: { id: string; name: string; w: number; h: number; fps: number; inFlight: number }[];
  timerFps: number;
  timerRunning: boolean;
  timeOrigin: number;
  skippedFrames: number;
  lastNdiError: string;
  /** True when the frame worker draws and sends the frames. */
  frameWorker: boolean;
  /** Frames sent so far through the host's shared frame region (all senders). */
  sharedFrames: number;
}

function defaultSurface(w: number, h: number): PixelSurface {
  const canvas: OffscreenCanvas | HTMLCanvasElement = typeof OffscreenCanvas === 'function'
    ? new OffscreenCanvas(w, h)
    : Object.assign(document.createElement('canvas'), { width: w, height: h });
  const context = canvas.getContext('2d', { willReadFrequently: true }) as CanvasRenderingContext2D | null;
  if (!context) throw new Error('no 2D context');
  return { context, pixels: () => context.getImageData(0, 0, w, h).data };
}

export const browserPlatform: NdiPlatform = {
  inHost: hasHost,
  now: () => performance.now(),
  makeSurface: defaultSurface,
  drawCard: renderCard,
  drawMap: drawOutputMap,
  makeFrameWorker: startFrameWorker,
};

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createNdiClient(platform: NdiPlatform = browserPlatform): NdiClient {
  let inHost = false;
  let record: NdiClientRecord | undefined;
  let elements: NdiElements = { ndiPanel: null, ndiStatus: null, ndiList: null };
  let runtimeFound: boolean | undefined;
  const activeSenders = new Map<string, ActiveSender>();
  let frameTimer: FrameClock | undefined;
  let timerFps = 0;
  let timeOrigin = 0;
  let lastNdiError = '';
  let skippedFrames = 0;
  let shownStatus: string | undefined;
  let refusals: string[] = [];
  /** The frame worker: null until first wanted, undefined when there is none. */
  let frameWorker: WorkerFrames | undefined | null = null;

  function worker(): WorkerFrames | undefined {
    if (frameWorker === null) {
      try {
        frameWorker = platform.makeFrameWorker?.();
      } catch {
        frameWorker = undefined;
      }
    }
    return frameWorker;
  }

  function showStatus(text: string): void {
    if (text === shownStatus || !elements.ndiStatus) return;
    shownStatus = text;
    elements.ndiStatus.textContent = text;
  }

  function updateStatus(): void {
    if (runtimeFound === undefined) return;
    showStatus(withRefusals(statusText({ runtimeFound, senders: activeSenders.size, skipped: skippedFrames, lastError: lastNdiError }), refusals));
  }

  function fail(text: string): void {
    lastNdiError = text;
    updateStatus();
  }

  function renderList(): void {
    if (!record || !elements.ndiList || !record.isActive()) return;
    const save = record.save;
    fillNdiList(elements.ndiList, record.state, { enabled: runtimeFound === true, changed: () => save() });
  }

  function drawRoutine(state: State, source: WantedSource): ActiveSender['draw'] {
    const { output, screen } = source;
    if (screen) return (context, t) => platform.drawCard(context, deriveSurfaceCard(state, screen), t, {});
    return (context, t) => platform.drawMap(context, state, output, t, null);
  }

  function stopSender(id: string): void {
    ndiStop(id).catch(() => {});
  }

  function sync(): void {
    if (!inHost || !record || runtimeFound === undefined) return;
    const { state } = record;
    const fps = Number(state.fps);
    // A source too large to draw gets no sender; the status line names it.
    const { drawable: wanted, refusals: refused } = splitDrawable(record.isActive() && runtimeFound ? wantedSources(state) : []);
    refusals = refused;
    const wantedIds = new Set(wanted.map((source) => source.id));
    const frames = wanted.length > 0 ? worker() : frameWorker ?? undefined;

    for (const id of [...activeSenders.keys()]) {
      if (wantedIds.has(id)) continue;
      stopSender(id);
      activeSenders.delete(id);
    }

    for (const source of wanted) {
      const draw = drawRoutine(state, source);
      const active = activeSenders.get(source.id);
      if (active && active.w === source.w && active.h === source.h && active.name === source.name && active.fps === fps) {
        active.draw = draw;
        active.outputId = source.output.id;
        active.screenId = source.screen ? source.screen.id : null;
        continue;
      }
      if (active) stopSender(source.id);
      // Map.set on an existing key keeps that key's place in the order.
      activeSenders.set(source.id, {
        id: source.id, name: source.name, w: source.w, h: source.h, fps,
        outputId: source.output.id, screenId: source.screen ? source.screen.id : null, draw, inFlight: 0, streaming: false,
        surface: frames ? undefined : platform.makeSurface(source.w, source.h),
      });
      ndiStart({ id: source.id, name: source.name, width: source.w, height: source.h, fpsN: fps, fpsD: 1 }).catch(() => {});
    }

    if (frames) {
      frames.setSenders([...activeSenders.values()].map(({ id, w, h, outputId, screenId }) => ({ id, w, h, outputId, screenId })));
      frames.refresh(state);
    }
    if (activeSenders.size > 0 && (frameTimer === undefined || timerFps !== fps)) {
      frameTimer?.stop();
      timeOrigin = platform.now();
      timerFps = fps;
      frameTimer = startFrameClock(timeOrigin, 1000 / fps, platform.now, clockTick, platform.timers);
    } else if (activeSenders.size === 0 && frameTimer !== undefined) {
      frameTimer.stop();
      frameTimer = undefined;
    }

    updateStatus();
    renderList();
  }

  function sendOne(sender: ActiveSender, t: number): void {
    // A sender's first frame pays for the first drawing at its size and for
    // setting up its way to the host (up to a second for 3840 × 2160): until
    // it is answered the source has not begun, nothing is missing from it,
    // and no more frames queue up behind it to arrive stale.
    if (!sender.streaming && sender.inFlight > 0) return;
    if (sender.inFlight >= maxFramesInFlight) {
      // The host has not taken the last frames yet: queueing more would only
      // grow memory and delay; leave this one out and say so.
      skippedFrames += 1;
      updateStatus();
      return;
    }
    let sent: Promise<void>;
    const frames = frameWorker ?? undefined;
    if (frames) {
      sent = frames.frame(sender.id, t);
    } else {
      let pixels: Uint8ClampedArray;
      try {
        sender.surface ??= platform.makeSurface(sender.w, sender.h);
        sender.draw(sender.surface.context, t);
        pixels = sender.surface.pixels();
      } catch (error) {
        fail(`draw: ${errorText(error)}`);
        return;
      }
      sent = ndiFrame(sender.id, pixels);
    }
    sender.inFlight += 1;
    sent.then(
      () => {
        sender.inFlight -= 1;
        sender.streaming = true;
      },
      (error: unknown) => {
        sender.inFlight -= 1;
        sender.streaming = true;
        // Frames leave the worker and commands the page, so a frame may reach
        // the host after its sender was stopped or restarted: its refusal
        // says nothing about the senders running now.
        if (activeSenders.get(sender.id) === sender) fail(errorText(error));
      },
    );
  }

  function clockTick(frame: number, missed: number): void {
    if (!record) return;
    // The worker draws from its own copy of the record: bring it up to date, once a run.
    frameWorker?.refresh(record.state);
    // The page was too busy to tick for `missed` frames. The frames go out
    // anyway, late, as many as a window holds (the newest); only the older
    // ones are lost, for every source under way.
    const late = Math.min(missed, maxFramesInFlight - 1);
    const lost = missed - late;
    if (lost > 0) {
      skippedFrames += lost * [...activeSenders.values()].filter((sender) => sender.streaming).length;
      updateStatus();
    }
    if (late === 0) return sendFrame(frame);
    // Each source takes the newest of these frames its window has room for
    // (a source not yet begun, one at most); its older ones are left out.
    const room = new Map([...activeSenders.values()].map((sender) => [
      sender, sender.streaming ? maxFramesInFlight - sender.inFlight : sender.inFlight === 0 ? 1 : 0,
    ]));
    for (let each = frame - late; each <= frame; each++) sendFrame(each, (sender) => frame - each < (room.get(sender) ?? 0));
  }

  /** Frame `frame` of the clock (its time is frame / fps), or the frame of the time now when not given. */
  function sendFrames(frame?: number): void {
    if (!record) return;
    frameWorker?.refresh(record.state);
    sendFrame(frame);
  }

  /**
   * Frame `frame` (or the time now) to every sender that `takes` it; a sender
   * under way that does not take it has lost it.
   */
  function sendFrame(frame?: number, takes: (sender: ActiveSender) => boolean = () => true): void {
    if (!record) return;
    const duration = Number(record.state.duration);
    const elapsed = frame === undefined ? (platform.now() - timeOrigin) / 1000 : frame / timerFps;
    const t = duration > 0 ? elapsed % duration : 0;
    for (const sender of [...activeSenders.values()]) {
      if (takes(sender)) sendOne(sender, t);
      else if (sender.streaming) {
        skippedFrames += 1;
        updateStatus();
      }
    }
  }

  function init(next: NdiClientRecord): void {
    record = next;
    inHost = platform.inHost();
    const doc = typeof document === 'undefined' ? undefined : document;
    const byId = (id: string) => doc?.getElementById(id) ?? null;
    elements = {
      ndiPanel: next.elements?.ndiPanel ?? byId('ndiPanel'),
      ndiStatus: next.elements?.ndiStatus ?? byId('ndiStatus'),
      ndiList: next.elements?.ndiList ?? byId('ndiList'),
    };
    if (!inHost) return;
    if (elements.ndiPanel) elements.ndiPanel.hidden = false;
    ndiStatus().then(
      (reply) => {
        runtimeFound = reply === 'ok';
        // Start the frame worker now, so that its start-up does not cost the first source its first frames.
        if (runtimeFound) worker();
        updateStatus();
        sync();
      },
      () => {
        runtimeFound = false;
        showStatus(unavailableText);
      },
    );
  }

  function snapshot(): NdiSnapshot {
    return {
      inHost,
      runtimeFound,
      senders: [...activeSenders.values()].map(({ id, name, w, h, fps, inFlight }) => ({ id, name, w, h, fps, inFlight })),
      timerFps,
      timerRunning: frameTimer !== undefined,
      timeOrigin,
      skippedFrames,
      lastNdiError,
      frameWorker: Boolean(frameWorker),
      sharedFrames: sharedFramesSent(),
    };
  }

  return { init, sync, sendFrames, updateStatus, renderList, snapshot };
}
