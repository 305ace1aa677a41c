// The NDI panel of the side bar: its status line and its list of boxes.
import type { State } from '../project';
import { fillNdiList } from './list';
import { withRefusals } from './limits';
import { statusText, unavailableText, type StatusFacts } from './status';

export interface NdiElements {
  ndiPanel: HTMLElement | null;
  ndiStatus: HTMLElement | null;
  ndiList: HTMLElement | null;
}

/** The panel's elements: those given, else looked up by id in the document. */
export function panelElements(given: Partial<NdiElements> = {}): NdiElements {
  const doc = typeof document === 'undefined' ? undefined : document;
  const byId = (id: string) => doc?.getElementById(id) ?? null;
  return {
    ndiPanel: given.ndiPanel ?? byId('ndiPanel'),
    ndiStatus: given.ndiStatus ?? byId('ndiStatus'),
    ndiList: given.ndiList ?? byId('ndiList'),
  };
}

export class NdiPanel {
  private shownStatus: string | undefined;

  constructor(private readonly elements: NdiElements = { ndiPanel: null, ndiStatus: null, ndiList: null }) {}

  show(): void {
    if (this.elements.ndiPanel) this.elements.ndiPanel.hidden = false;
  }

  /** The status line for `facts`, with a sentence for each source that cannot be drawn. */
  showStatus(facts: StatusFacts, refusals: readonly string[]): void {
    this.showText(withRefusals(statusText(facts), refusals));
  }

  showUnavailable(): void {
    this.showText(unavailableText);
  }

  /** Rebuilds the boxes from the project; `changed` runs after a box changed its record. */
  renderList(state: State, enabled: boolean, changed: () => void): void {
    if (this.elements.ndiList) fillNdiList(this.elements.ndiList, state, { enabled, changed });
  }

  private showText(text: string): void {
    // Written only when it changes: a frame's answer may ask for it many times a second.
    if (text === this.shownStatus || !this.elements.ndiStatus) return;
    this.shownStatus = text;
    this.elements.ndiStatus.textContent = text;
  }
}
