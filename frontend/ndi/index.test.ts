import { afterEach, expect, it, vi } from 'vitest';
import { normalizeState } from '../project';
import { registerNdi } from './index';
import { fakePanel } from './testing/fakeDom';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it('starts the one client: the panel shows in the host, the runtime is asked once, a committed change re-syncs', async () => {
  const calls: { command: string; payload: unknown }[] = [];
  const invoke = (command: string, payload: unknown) => {
    calls.push({ command, payload });
    return Promise.resolve(command === 'ndi_status' ? 'ok' : null);
  };
  vi.stubGlobal('window', { __barsmithHost: { invoke } });
  // No canvas here: the senders' drawing surfaces are never drawn, since the timer never ticks.
  vi.stubGlobal('OffscreenCanvas', class { getContext() { return {}; } });
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
  const listeners: Array<(change: { kind: string }) => void> = [];
  const state = normalizeState({ fps: 25, project: { outputs: [{ id: 1, name: 'WALL', width: 32, height: 18, screens: [] }] } });
  const panel = fakePanel();
  const record = { save: () => listeners.forEach((listener) => listener({ kind: 'edit' })) };
  registerNdi({
    state, isActive: () => true, commit: () => record.save(), subscribe: (listener) => listeners.push(listener), elements: panel as never,
  }).start();
  await vi.advanceTimersByTimeAsync(0);
  expect(panel.ndiPanel.hidden).toBe(false);
  expect(calls.map((call) => call.command)).toEqual(['ndi_status']);

  state.project.outputs[0]!.ndi = true;
  record.save();
  expect(calls.at(-1)).toEqual({ command: 'ndi_start', payload: { id: 'out-1', name: 'BARSMITH - WALL', width: 32, height: 18, fpsN: 25, fpsD: 1 } });
  state.project.outputs[0]!.ndi = false;
  record.save();
  expect(calls.at(-1)).toEqual({ command: 'ndi_stop', payload: { id: 'out-1' } });
});
