import { expect, it } from 'vitest';
import { exportButtonIds } from './jobs';
import { showExportGroup, wireExportPanel } from './panel';
import { fakeDeps, projectState } from './testing';

class FakeElement {
  disabled = false;
  hidden = false;
  value = 0;
  textContent: string | null = '';
  readonly listeners: (() => void)[] = [];
  addEventListener(_type: string, listener: () => void) { this.listeners.push(listener); }
  click() { for (const l of this.listeners) l(); }
}

function fakeDocument() {
  const elements = new Map<string, FakeElement>();
  const ids = [...exportButtonIds, 'exportProgress', 'exportStatus', 'exportCard', 'exportMapButtons', 'exportProjectButtons'];
  for (const id of ids) elements.set(id, new FakeElement());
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
