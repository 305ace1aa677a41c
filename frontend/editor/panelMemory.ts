// Which side panels are open, remembered between runs.
import { readPanelMemory, writePanelMemory } from '../project';
import { ui } from './dom';

/**
 * Opens or closes each remembered panel (the others keep their document
 * default), then stores the map whenever a panel is opened or closed.
 */
export function restorePanels(): void {
  const memory = readPanelMemory();
  for (const panel of ui().panels) {
    const name = panel.dataset.panel!;
    if (Object.hasOwn(memory, name)) panel.open = memory[name]!;
    // The document's own open panels and the restore above announce
    // themselves with a late toggle event: only a real change is recorded.
    let shown = panel.open;
    panel.addEventListener('toggle', () => {
      if (panel.open === shown) return;
      shown = panel.open;
      memory[name] = panel.open;
      writePanelMemory(memory);
    });
  }
}
