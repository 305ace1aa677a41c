// What became of a file handed to the user, and the status texts that say
// so. Inside the desktop host the save dialog answers: written, cancelled or
// an error of the host. A plain browser takes the file as a download and
// says nothing more, so its texts stay as they always were.

export type SaveOutcome =
  | { kind: 'saved'; name?: string } // the host wrote the file, under `name` when the user changed it
  | { kind: 'downloaded' } // a plain browser took it as a download
  | { kind: 'cancelled' } // the save dialog was cancelled
  | { kind: 'failed'; error: string }; // the host's error text

export const savedOutcome: SaveOutcome = { kind: 'saved' };
export const downloadedOutcome: SaveOutcome = { kind: 'downloaded' };
export const cancelledOutcome: SaveOutcome = { kind: 'cancelled' };

export const cancelledText = 'Not saved: the save dialog was cancelled.';

export function failedText(error: string): string {
  return `Could not save: ${error}`;
}

/** True when the file reached the user: written by the host or downloaded. */
export function isDelivered(outcome: SaveOutcome): boolean {
  return outcome.kind === 'saved' || outcome.kind === 'downloaded';
}

/**
 * The status after one file: `saved(name)` words a delivered file, with the
 * name the host wrote it under (`fileName` unless the user changed it) and
 * without one for a download; otherwise why nothing was saved.
 */
export function outcomeText(outcome: SaveOutcome, fileName: string, saved: (name?: string) => string): string {
  switch (outcome.kind) {
    case 'saved': return saved(outcome.name ?? fileName);
    case 'downloaded': return saved();
    case 'cancelled': return cancelledText;
    case 'failed': return failedText(outcome.error);
  }
}

/** "Project saved." for a download, "Project saved as barsmith-project.json." once written. */
export function savedAs(what: string): (name?: string) => string {
  return (name) => (name ? `${what} as ${name}.` : `${what}.`);
}

/**
 * The status after a multi-file hand-off that stopped at a file that was not
 * saved: why, then how many of them were (a single file needs no count).
 */
export function stoppedText(outcome: SaveOutcome, saved: number, count: number, what: string): string {
  if (count === 1) return outcome.kind === 'failed' ? failedText(outcome.error) : cancelledText;
  const why = outcome.kind === 'failed' ? `${failedText(outcome.error)}.` : cancelledText;
  return `${why} ${saved} of ${count} ${what}s saved.`;
}
