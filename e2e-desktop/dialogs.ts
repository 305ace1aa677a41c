// Native dialogs of the real program, found and answered through xdotool.
import { execFileSync } from 'node:child_process';

export function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// The main window has the role "main"; dialogs carry the application name as
// their default title too, so the title cannot tell them apart.
function isMainWindow(id: string): boolean {
  try {
    return execFileSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).includes('"main"');
  } catch {
    // Gone between the search and the look: a closed dialog counts as no dialog.
    return true;
  }
}

function appWindows(): string[] {
  try {
    return xdotool('search', '--onlyvisible', '--class', 'io.barsmith.Barsmith').split('\n').filter(Boolean);
  } catch {
    return []; // none
  }
}

/** Whether a dialog of the app is on screen. */
export function dialogOpen(): boolean {
  return appWindows().some((id) => !isMainWindow(id));
}

/**
 * A visible window of the app (its class is the application id) other than
 * the main one and the windows in `besides`: the dialog.
 */
export async function waitForDialog(besides: string[] = []): Promise<string> {
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    const dialog = appWindows().find((id) => !besides.includes(id) && !isMainWindow(id));
    if (dialog) return dialog;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('no dialog appeared');
}
