import { expect, it } from 'vitest';
import { exportButtonIds } from './jobs';
import { showExportGroup, wireExportPanel } from './panel';
import { fakeDeps, projectState } from './testing';

class FakeElement {
  disabled = false;
  hidden = false;
  value = 0;
  textContent: string | null = '';
  /** Click listeners. */
  readonly listeners: (() => void)[] = [];
  readonly keyListeners: ((event: { key: string; preventDefault(): void }) => void)[] = [];
  addEventListener(type: string, listener: () => void) { (type === 'keydown' ? this.keyListeners : this.listeners).push(listener); }
  click() { for (const l of this.listeners) l(); }
  /** Presses a key; true when a listener took it. */
  key(key: string): boolean {
    let taken = false;
    for (const l of this.keyListeners) l({ key, preventDefault: () => { taken = true; } });
    return taken;
  }
}

function fakeDocument() {
  const elements = new Map<string, FakeElement>();
  const ids = [...exportButtonIds, 'exportProgress', 'exportCancel', 'exportStatus', 'exportCard', 'exportMapButtons', 'exportProjectButtons'];
  for (const id of ids) elements.set(id, new FakeElement());
  elements.get('exportCancel')!.hidden = true; // as the document has it
  return { elements, root: { getElementById: (id: string) => elements.get(id) ?? null } as unknown as Document };
}

it('installs one handler per button, runs its job through the busy wrapper and reports in the status line', async () => {
  const { elements, root } = fakeDocument();
  const { deps, rec } = fakeDeps(projectState([]));
  const panel = wireExportPanel(root, deps);
  for (const id of exportButtonIds) expect(elements.get(id)!.listeners, id).toHaveLength(1);
  elements.get('exportPng')!.click();
  expect(elements.get('exportMapMp4')!.disabled).toBe(true);
  expect(elements.get('exportProgress')!.hidden).toBe(false);
  elements.get('exportPng')!.click(); // dropped
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(rec.saved.map(([name]) => name)).toEqual(['barsmith_1920x1080.png']);
  expect(elements.get('exportStatus')!.textContent).toBe('PNG saved.');
  expect(elements.get('exportMapMp4')!.disabled).toBe(false);
  await panel.run('exportMapPng');
  expect(elements.get('exportStatus')!.textContent).toBe('Export failed: No output is open.');
});

it('shows exactly the group of the view', () => {
  const { elements, root } = fakeDocument();
  showExportGroup(root, 'map');
  expect(['exportCard', 'exportMapButtons', 'exportProjectButtons'].map((id) => elements.get(id)!.hidden)).toEqual([true, false, true]);
});

it.each([
  ['the Cancel button', (cancel: FakeElement) => cancel.click()],
  ['Esc in the panel', (cancel: FakeElement) => { expect(cancel.key('Escape')).toBe(true); }],
])('%s stops the running export and leaves the panel ready for the next', async (_how, stop) => {
  const { elements, root } = fakeDocument();
  const { deps, rec } = fakeDeps(projectState([]), {
    exportMP4: (request) => new Promise((_, reject) => request.signal!.addEventListener('abort', () => reject(request.signal!.reason))),
  });
  const panel = wireExportPanel(root, deps);
  const cancel = elements.get('exportCancel')!;
  expect(cancel.hidden).toBe(true);
  expect(cancel.key('Escape')).toBe(false); // nothing to stop
  elements.get('exportMp4')!.click();
  expect(cancel.hidden).toBe(false);
  stop(cancel);
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(elements.get('exportStatus')!.textContent).toBe('Export cancelled.');
  expect([cancel.hidden, elements.get('exportProgress')!.hidden, elements.get('exportMp4')!.disabled]).toEqual([true, true, false]);
  expect(rec.saved).toEqual([]);
  await panel.run('exportPng');
  expect(elements.get('exportStatus')!.textContent).toBe('PNG saved.');
});
