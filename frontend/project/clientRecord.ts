// What the editor hands the NDI client at start-up. Declared here, below
// both, since neither may import the other.
import type { State } from './record';

export interface NdiClientRecord {
  /** The live state record; the client keeps this very object. */
  state: State;
  /** True while a project is open. */
  isActive(): boolean;
  /** Stores the open project; the editor then re-synchronises the client. */
  save(): void;
}
