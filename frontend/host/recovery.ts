// The desktop host loads the page again when it loses the page's display
// process (its web process), saying why in the address: "?recovered=crashed".

/** The address parameter the host sets; the host's page recovery spells it the same. */
export const recoveredParameter = 'recovered';

/** Longer texts are not the host's: no more than a line's worth is shown. */
const maxReasonLength = 60;

/**
 * Why the host reloaded the page, or null on an ordinary start. Taken once:
 * the parameter leaves the address, so that a later reload starts afresh.
 */
export function takeRecoveryReason(place: Pick<Location, 'search' | 'pathname' | 'hash'> | undefined = globalThis.location,
  history: Pick<History, 'replaceState' | 'state'> | undefined = globalThis.history): string | null {
  if (!place) return null;
  const params = new URLSearchParams(place.search);
  const reason = params.get(recoveredParameter);
  if (reason === null) return null;
  params.delete(recoveredParameter);
  const rest = params.toString();
  history?.replaceState(history.state, '', `${place.pathname}${rest ? `?${rest}` : ''}${place.hash}`);
  return reason.trim().slice(0, maxReasonLength) || 'unknown reason';
}
