// The return check's panel, shown in the desktop program only.
import { hasHost, returnLog, returnSources, returnStart, returnStatus, returnStop } from '../host';
import { returnElements, startReturnPanel } from './panel';

export { figuresText, differences, logText, startLabel } from './texts';

export function registerReturnCheck(): void {
  if (!hasHost()) return;
  startReturnPanel(returnElements(), {
    sources: returnSources, start: returnStart, stop: returnStop, status: returnStatus, log: returnLog,
  });
}
