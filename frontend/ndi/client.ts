// The NDI streaming client: keeps one host sender per ticked output or
// surface, sends each a frame on every tick of one frame clock, and shows
// the panel. The parts, each in its own module: reconciling the wanted and
// the active senders, each sender's window of frames in flight, the
// transport chosen once, the skipped count of a streaming run and the panel.
import { hasHost, ndiStart, ndiStatus, ndiStop, sharedFramesSent, type FrameOutcome } from '../host';
import { deriveSurfaceCard, drawOutputMap, type State } from '../project';
import {
  frameCodeSenderId,
  frameRateOf, frameTime, framesIn, loopTimecodeFrame, renderCard, timecodeTicks, type Canvas2D, type FrameRate,
} from '../render';
import { browserTimers, startFrameClock, type ClockTimers, type FrameClock } from './frameClock';
import { FrameWindow, lateFrames, maxFramesInFlight } from './frameWindow';
import { splitDrawable } from './limits';
import { NdiPanel, panelElements, type NdiElements } from './panel';
import { reconcileSenders } from './reconcile';
import { SkippedRun } from './skippedRun';
import { wantedSources, type WantedSource } from './sources';
import { startFrameWorker } from './startFrameWorker';
import { chooseTransport, type FrameTransport, type PixelSurface } from './transport';
import type { WorkerFrames } from './workerFrames';

export { maxFramesInFlight } from './frameWindow';

/** The least time between two showings of a new skipped count, ms. */
export const statusInterval = 500;

/** Whether a source streams, and whether the output runs behind. */
export interface OutputLoad {
  streaming: boolean;
  behind: boolean;
}
export type { NdiElements } from './panel';
export type { PixelSurface } from './transport';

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
  /** The least time between two showings of a new skipped count, ms (`statusInterval` when absent). */
  statusInterval?: number;
}

interface ActiveSender {
  id: string;
  name: string;
  w: number;
  h: number;
  fps: number;
  outputId: unknown;
  surfaceId: unknown;
  draw: (context: Canvas2D, t: number) => void;
  window: FrameWindow;
}

/** What the client is handed at start-up: the live record and how to store a ticked source. */
export interface NdiClientRecord {
  /** The live state record; the client keeps this very object. */
  state: State;
  /** True while a project is open. */
  isActive(): boolean;
  /** Commits a ticked or unticked source; the change channel then re-synchronises the client. */
  save(): void;
  /** The panel's elements; looked up by id in the document when not given. */
  elements?: Partial<NdiElements>;
}

export interface NdiClient {
  /** The panel's elements are looked up by id in the document unless given. */
  init(record: NdiClientRecord): void;
  sync(): void;
  /** Sends frame `frame` of the clock, or the frame of the time now when not given. */
  sendFrames(frame?: number): void;
  updateStatus(): void;
  renderList(): void;
  /** How the live output stands: the editor's playing preview yields while sources stream. */
  load(): OutputLoad;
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
  /** Frames skipped in the current streaming run (zero while none streams). */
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
  let panel = new NdiPanel();
  let runtimeFound: boolean | undefined;
  const activeSenders = new Map<string, ActiveSender>();
  let frameTimer: FrameClock | undefined;
  let timerFps = 0;
  let timerRate: FrameRate = { num: 1, den: 1 };
  let timeOrigin = 0;
  /** How late the clock's last run came after its frame was due, ms. */
  let lastLateness = 0;
  const timers = platform.timers ?? browserTimers;
  let statusShownAt = -Infinity;
  let lastSkipAt = -Infinity;
  let statusTimer: unknown;
  let lastNdiError = '';
  const skipped = new SkippedRun();
  let refusals: string[] = [];
  let transport: FrameTransport | undefined;

  function chosenTransport(): FrameTransport {
    transport ??= chooseTransport(platform.makeSurface, platform.makeFrameWorker);
    return transport;
  }

  function updateStatus(): void {
    if (statusTimer !== undefined) {
      timers.clearTimeout(statusTimer);
      statusTimer = undefined;
    }
    if (runtimeFound === undefined) return;
    panel.showStatus({ runtimeFound, senders: activeSenders.size, skipped: skipped.skipped, lastError: lastNdiError }, refusals);
    statusShownAt = platform.now();
  }

  /**
   * A new skipped count shows at most twice a second: in the desktop
   * program every change of the page's text costs a repaint of the window,
   * and a count that changed at every skipped frame would take from the
   * sources the very time they lack.
   */
  function showSkipsSoon(): void {
    if (statusTimer !== undefined) return;
    const wait = statusShownAt + (platform.statusInterval ?? statusInterval) - platform.now();
    if (wait <= 0) return updateStatus();
    statusTimer = timers.setTimeout(() => {
      statusTimer = undefined;
      updateStatus();
    }, wait);
  }

  function fail(text: string): void {
    lastNdiError = text;
    updateStatus();
  }

  function skip(frames: number): void {
    skipped.add(frames);
    lastSkipAt = platform.now();
    showSkipsSoon();
  }

  function renderList(): void {
    if (!record || !record.isActive()) return;
    const save = record.save;
    panel.renderList(record.state, runtimeFound === true, () => save());
  }

  function drawRoutine(state: State, source: WantedSource): ActiveSender['draw'] {
    const { output, surface } = source;
    if (surface) {
      const options = { frameCodeSender: frameCodeSenderId(source.id) };
      return (context, t) => platform.drawCard(context, deriveSurfaceCard(state, surface), t, options);
    }
    return (context, t) => platform.drawMap(context, state, output, t, null);
  }

  function activeSender(source: WantedSource, fps: number, draw: ActiveSender['draw']): ActiveSender {
    const { id, name, w, h } = source;
    return { id, name, w, h, fps, outputId: source.output.id, surfaceId: source.surface ? source.surface.id : null, draw, window: new FrameWindow() };
  }

  function applySenders(state: State, wanted: readonly WantedSource[], fps: number): void {
    for (const step of reconcileSenders(activeSenders, wanted, fps)) {
      if (step.kind === 'stop') {
        ndiStop(step.id).catch(() => {});
        activeSenders.delete(step.id);
        continue;
      }
      const { source } = step;
      const draw = drawRoutine(state, source);
      const active = activeSenders.get(source.id);
      if (step.kind === 'keep' && active) {
        // Draws the current output and surface records from now on.
        Object.assign(active, { draw, outputId: source.output.id, surfaceId: source.surface ? source.surface.id : null });
        continue;
      }
      if (step.kind === 'restart') ndiStop(source.id).catch(() => {});
      // Map.set on an existing key keeps that key's place in the order.
      activeSenders.set(source.id, activeSender(source, fps, draw));
      const { num, den } = frameRateOf(fps);
      ndiStart({ id: source.id, name: source.name, width: source.w, height: source.h, fpsN: num, fpsD: den }).catch(() => {});
    }
  }

  function runClock(fps: number): void {
    if (activeSenders.size > 0 && (frameTimer === undefined || timerFps !== fps)) {
      frameTimer?.stop();
      timeOrigin = platform.now();
      timerFps = fps;
      timerRate = frameRateOf(fps);
      // The exact period: frame n is due at n × 1001/30000 s at 29.97, never a rounded period that drifts.
      frameTimer = startFrameClock(timeOrigin, (1000 * timerRate.den) / timerRate.num, platform.now, clockTick, platform.timers);
    } else if (activeSenders.size === 0 && frameTimer !== undefined) {
      frameTimer.stop();
      frameTimer = undefined;
    }
  }

  function sync(): void {
    if (!inHost || !record || runtimeFound === undefined) return;
    const { state } = record;
    const fps = Number(state.fps);
    // A source too large to draw gets no sender; the status line names it.
    const { drawable: wanted, refusals: refused } = splitDrawable(record.isActive() && runtimeFound ? wantedSources(state) : []);
    refusals = refused;
    applySenders(state, wanted, fps);
    skipped.follow(activeSenders.size);
    if (activeSenders.size > 0 || transport) {
      const frames = chosenTransport();
      frames.setSenders([...activeSenders.values()]);
      frames.refresh(state);
    }
    runClock(fps);
    updateStatus();
    renderList();
  }

  function answered(sender: ActiveSender, outcome: FrameOutcome): void {
    sender.window.answered(outcome);
    // A frame of a sender stopped or restarted since says nothing about the run now.
    if (outcome === 'skipped' && activeSenders.get(sender.id) === sender) skip(1);
  }

  function sendOne(sender: ActiveSender, t: number, timecode?: number): void {
    const admission = sender.window.admit();
    if (admission === 'hold') return;
    if (admission === 'skip') return skip(1);
    let sent: Promise<FrameOutcome>;
    try {
      sent = chosenTransport().send(sender.id, t, timecode);
    } catch (error) {
      fail(`draw: ${errorText(error)}`);
      return;
    }
    sender.window.sent();
    sent.then(
      (outcome) => answered(sender, outcome),
      (error: unknown) => {
        sender.window.answered();
        // Frames leave the worker and commands the page, so a frame may reach
        // the host after its sender was stopped or restarted: its refusal
        // says nothing about the senders running now.
        if (activeSenders.get(sender.id) === sender) fail(errorText(error));
      },
    );
  }

  function clockTick(frame: number, missed: number): void {
    if (!record) return;
    lastLateness = platform.now() - (timeOrigin + frameTime(frame, timerRate) * 1000);
    // The worker draws from its own copy of the record: bring it up to date, once a run.
    transport?.refresh(record.state);
    const { late, lost } = lateFrames(missed);
    const streaming = [...activeSenders.values()].filter((sender) => sender.window.streaming).length;
    if (lost > 0 && streaming > 0) skip(lost * streaming);
    if (late === 0) return sendFrame(frame);
    // Each source takes the newest of these frames its window has room for; its older ones are left out.
    const room = new Map([...activeSenders.values()].map((sender) => [sender, sender.window.room()]));
    for (let each = frame - late; each <= frame; each++) sendFrame(each, (sender) => frame - each < (room.get(sender) ?? 0));
  }

  /** Frame `frame` of the clock (the loop's frame k at k × D / N s), or the frame of the time now when not given. */
  function sendFrames(frame?: number): void {
    if (!record) return;
    transport?.refresh(record.state);
    sendFrame(frame);
  }

  /**
   * Frame `frame` (or the time now) to every sender that `takes` it; a sender
   * under way that does not take it has lost it.
   */
  function sendFrame(frame?: number, takes: (sender: ActiveSender) => boolean = () => true): void {
    if (!record) return;
    const { state } = record;
    const duration = Number(state.duration);
    let t: number;
    let timecode: number | undefined;
    if (frame === undefined) {
      const elapsed = (platform.now() - timeOrigin) / 1000;
      t = duration > 0 ? elapsed % duration : 0;
    } else {
      // The loop is the exported clip's frames: every pass carries the same frames and timecodes.
      const k = frame % Math.max(1, framesIn(duration, timerRate));
      t = frameTime(k, timerRate);
      timecode = timecodeTicks(loopTimecodeFrame(k, state.timecodeStart, state.fps), timerRate);
    }
    for (const sender of [...activeSenders.values()]) {
      if (takes(sender)) sendOne(sender, t, timecode);
      else if (sender.window.streaming) skip(1);
    }
  }

  /**
   * How the live output stands, for the editor's preview: whether a source
   * streams, and whether it runs behind: the frame clock's last run came half
   * a period or more after its frame was due, a frame was skipped in the last
   * second, or a source's frames pile up waiting for the host.
   */
  function load(): OutputLoad {
    const senders = [...activeSenders.values()].filter((sender) => sender.window.streaming);
    if (senders.length === 0 || frameTimer === undefined) return { streaming: false, behind: false };
    const period = (1000 * timerRate.den) / timerRate.num;
    const behind = lastLateness >= period / 2 || platform.now() - lastSkipAt < 1000
      || senders.some((sender) => sender.window.inFlight >= maxFramesInFlight - 1);
    return { streaming: true, behind };
  }

  function init(next: NdiClientRecord): void {
    record = next;
    inHost = platform.inHost();
    panel = new NdiPanel(panelElements(next.elements));
    if (!inHost) return;
    panel.show();
    ndiStatus().then(
      (reply) => {
        runtimeFound = reply === 'ok';
        // Choose the transport now, so that the worker's start-up does not cost the first source its first frames.
        if (runtimeFound) chosenTransport();
        updateStatus();
        sync();
      },
      () => {
        runtimeFound = false;
        panel.showUnavailable();
      },
    );
  }

  function snapshot(): NdiSnapshot {
    return {
      inHost,
      runtimeFound,
      senders: [...activeSenders.values()].map(({ id, name, w, h, fps, window }) => ({ id, name, w, h, fps, inFlight: window.inFlight })),
      timerFps,
      timerRunning: frameTimer !== undefined,
      timeOrigin,
      skippedFrames: skipped.skipped,
      lastNdiError,
      frameWorker: transport?.inWorker ?? false,
      sharedFrames: sharedFramesSent(),
    };
  }

  return { init, sync, sendFrames, updateStatus, renderList, snapshot, load };
}
