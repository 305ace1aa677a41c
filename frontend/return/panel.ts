// The Return panel of the side bar (desktop program only): a source on the
// network, Start/Stop, the figures twice a second, a thumbnail and Log….
// WebKitGTK repaints the whole window at every text change, so each text and
// the thumbnail are written only when they change, at most twice a second.
import type { ReturnStatus } from '../host';
import { figuresText, logText, startLabel } from './texts';

export interface ReturnElements {
  panel: HTMLDetailsElement;
  source: HTMLSelectElement;
  start: HTMLButtonElement;
  log: HTMLButtonElement;
  figures: HTMLElement;
  status: HTMLElement;
  thumbnail: HTMLCanvasElement;
}

/** The host commands the panel uses. */
export interface ReturnHost {
  sources(): Promise<string[]>;
  start(source: string): Promise<void>;
  stop(): Promise<void>;
  status(): Promise<ReturnStatus>;
  log(): Promise<string | false>;
}

export const refreshMs = 500;

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Looks the panel's elements up once; a missing one is a fault of the page. */
export function returnElements(doc: Document = document): ReturnElements {
  const get = <T extends HTMLElement>(id: string): T => {
    const found = doc.getElementById(id);
    if (!found) throw new Error(`the Return panel has no #${id}`);
    return found as T;
  };
  return {
    panel: get('returnPanel'), source: get('returnSource'), start: get('returnStart'), log: get('returnLog'),
    figures: get('returnFigures'), status: get('returnStatus'), thumbnail: get('returnThumbnail'),
  };
}

export function startReturnPanel(el: ReturnElements, host: ReturnHost): void {
  let running = false;
  let timer: ReturnType<typeof setInterval> | undefined;
  let shownThumbnail = '';
  const shown = new Map<HTMLElement, string>();
  const show = (target: HTMLElement, text: string): void => {
    if (shown.get(target) === text) return;
    shown.set(target, text);
    target.textContent = text;
  };

  el.panel.hidden = false;

  async function refreshSources(): Promise<void> {
    try {
      const names = await host.sources();
      const kept = el.source.value;
      const current = [...el.source.options].map((o) => o.value);
      if (names.length === current.length && names.every((n, i) => n === current[i])) return;
      el.source.replaceChildren(...names.map((name) => new Option(name, name)));
      if (names.includes(kept)) el.source.value = kept;
      if (names.length === 0) show(el.status, 'No NDI sources found yet.');
    } catch (error) {
      show(el.status, `Cannot look for sources: ${errorText(error)}`);
    }
  }

  function drawThumbnail(s: ReturnStatus): void {
    const t = s.thumbnail;
    if (!t || t.rgba === shownThumbnail) return;
    shownThumbnail = t.rgba;
    const bytes = Uint8ClampedArray.from(atob(t.rgba), (ch) => ch.charCodeAt(0));
    if (bytes.length !== t.width * t.height * 4) return;
    el.thumbnail.width = t.width;
    el.thumbnail.height = t.height;
    el.thumbnail.getContext('2d')?.putImageData(new ImageData(bytes, t.width, t.height), 0, 0);
  }

  async function poll(): Promise<void> {
    try {
      const s = await host.status();
      show(el.figures, figuresText(s));
      drawThumbnail(s);
    } catch (error) {
      show(el.figures, `No figures: ${errorText(error)}`);
    }
  }

  function setRunning(on: boolean): void {
    running = on;
    show(el.start, startLabel(on));
    el.log.disabled = !on;
    el.source.disabled = on;
    if (timer !== undefined) clearInterval(timer);
    timer = on ? setInterval(() => { void poll(); }, refreshMs) : undefined;
    if (!on) show(el.figures, '');
  }

  el.panel.addEventListener('toggle', () => { if (el.panel.open) void refreshSources(); });
  el.source.addEventListener('focus', () => { void refreshSources(); });
  el.start.addEventListener('click', () => {
    void (async () => {
      try {
        if (running) {
          await host.stop();
          setRunning(false);
          show(el.status, 'Stopped.');
        } else {
          if (el.source.value === '') await refreshSources();
          if (el.source.value === '') return;
          await host.start(el.source.value);
          setRunning(true);
          show(el.status, `Checking ${el.source.value}.`);
          void poll();
        }
      } catch (error) {
        show(el.status, `Could not start: ${errorText(error)}`);
      }
    })();
  });
  el.log.addEventListener('click', () => {
    void host.log().then((outcome) => { show(el.status, logText(outcome)); }, (error: unknown) => {
      show(el.status, `Could not log: ${errorText(error)}`);
    });
  });
  setRunning(false);
  if (el.panel.open) void refreshSources();
}
