import { describe, expect, it, vi } from 'vitest';
import { takeRecoveryReason } from './recovery';

describe('the reason the host reloaded the page', () => {
  it.each([
    ['?recovered=crashed', '', 'crashed', '/index.html'],
    ['?recovered=out%20of%20memory', '#x', 'out of memory', '/index.html#x'],
    ['?a=1&recovered=not%20responding&b=2', '', 'not responding', '/index.html?a=1&b=2'],
    ['?recovered=', '', 'unknown reason', '/index.html'],
    [`?recovered=${'x'.repeat(200)}`, '', 'x'.repeat(60), '/index.html'],
  ])('%s gives its reason once and leaves the address', (search, hash, reason, address) => {
    const replaceState = vi.fn();
    expect(takeRecoveryReason({ search, pathname: '/index.html', hash }, { replaceState, state: null })).toBe(reason);
    expect(replaceState).toHaveBeenCalledWith(null, '', address);
  });

  it('is none on an ordinary start, and the address stays as it is', () => {
    const replaceState = vi.fn();
    expect(takeRecoveryReason({ search: '', pathname: '/index.html', hash: '' }, { replaceState, state: null })).toBeNull();
    expect(takeRecoveryReason({ search: '?recover=crashed', pathname: '/', hash: '' }, { replaceState, state: null })).toBeNull();
    expect(takeRecoveryReason(undefined)).toBeNull();
    expect(replaceState).not.toHaveBeenCalled();
  });
});
