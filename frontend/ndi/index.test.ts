import { afterEach, expect, it, vi } from 'vitest';
import { normalizeState } from '../project';
import { registerNdi, type NdiSeams } from './index';
import { fakePanel } from './testing/fakeDom';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it('registers seams that drive the one client: the panel shows in the host, the runtime is asked once, a save re-syncs', async () => {
  const calls: { command: string; payload: unknown }[] = [];
  const invoke = (command: string, payload: unknown) => {
    calls.push({ command, payload });
    return Promise.resolve(command === 'ndi_status' ? 'ok' : null);
  };
  vi.stubGlobal('window', { __barsmithHost: { invoke } });
  // No canvas here: the senders' drawing surfaces are never drawn, since the timer never ticks.
  vi.stubGlobal('OffscreenCanvas', class { getContext() { return {}; } });
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
  let seams: NdiSeams | undefined;
  registerNdi((next) => { seams = next; });

  const state = normalizeState({ fps: 25, project: { outputs: [{ id: 1, name: 'WALL', width: 32, height: 18, screens: [] }] } });
  const panel = fakePanel();
  const record = { state, isActive: () => true, save: () => seams!.syncNdiSenders(), elements: panel as never };
  seams!.initNdiClient(record);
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
