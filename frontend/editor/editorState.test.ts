import { beforeEach, describe, expect, it } from 'vitest';
import { loadState, state } from '../project';
import {
  currentMode, editedCard, editingSurface, editor, getSetting, modeFor, resolveActiveCard, setSetting,
} from './editorState';

// One project: output 1 with surfaces 2 (960 × 1080) and 3, output 4 empty.
function loadFixture(mode: 'card' | 'project' = 'project'): void {
  loadState({
    mode, fps: 25, width: 1280, height: 720, pattern: 'standard',
    project: {
      outputs: [
        {
          id: 1, name: 'WALL', screens: [
            { id: 2, label: 'S/L', x: 0, y: 0, w: 960, h: 1080, color: '#00e08a', card: { pattern: 'smpte' } },
            { id: 3, label: 'S/R', x: 960, y: 0, w: 960, h: 1080, color: '#ff5a5a', card: {} },
          ],
        },
        { id: 4, name: 'FLOOR', screens: [] },
      ],
    },
  });
}

function open(outputId: number | null, surfaceId: number | null = null): void {
  editor.activeOutputId = outputId;
  editor.editingSurfaceId = surfaceId;
}

beforeEach(() => {
  loadFixture();
  open(null);
});

describe('currentMode', () => {
  it.each([
    ['card', false, false, 'card'],
    ['card', true, false, 'card'],
    ['card', true, true, 'card'],
    ['project', false, false, 'project'],
    ['project', true, false, 'map'],
    ['project', true, true, 'card'],
    ['map', true, false, 'card'],
    [undefined, false, false, 'card'],
  ] as const)('tab %s, output open %s, surface edited %s → %s', (tab, outputOpen, edited, mode) => {
    expect(modeFor(tab, outputOpen, edited)).toBe(mode);
  });

  it.each([
    ['project', null, null, 'project'],
    ['project', 1, null, 'map'],
    ['project', 1, 3, 'card'],
    // An output id or surface id that does not exist opens nothing.
    ['project', 99, null, 'project'],
    ['project', 4, 3, 'map'],
    // The Card tab stays on the standalone card even with an output open.
    ['card', 1, 2, 'card'],
  ] as const)('live: tab %s, output %s, surface %s → %s', (tab, outputId, surfaceId, mode) => {
    state.mode = tab;
    open(outputId, surfaceId);
    expect(currentMode()).toBe(mode);
  });
});

describe('getSetting and setSetting', () => {
  it('reads and writes the standalone card when no surface is edited', () => {
    expect(getSetting('width')).toBe(1280);
    setSetting('width', 700);
    setSetting('pattern', 'ebu');
    expect([state.width, state.pattern]).toEqual([700, 'ebu']);
    expect(editedCard()).toBe(state);
    expect(resolveActiveCard()).toBe(state);
  });

  it('routes width and height to the edited surface rectangle and card fields to its card', () => {
    open(1, 2);
    const surface = editingSurface()!;
    expect([getSetting('width'), getSetting('height'), getSetting('pattern')]).toEqual([960, 1080, 'smpte']);
    setSetting('width', 700);
    setSetting('height', 500);
    setSetting('pattern', 'led');
    setSetting('title', 'LEFT');
    expect([surface.w, surface.h, surface.card.pattern, surface.card.title]).toEqual([700, 500, 'led', 'LEFT']);
    // Neither the card record nor the standalone card take the size.
    expect(surface.card).not.toHaveProperty('width');
    expect([state.width, state.height, state.pattern, state.title]).toEqual([1280, 720, 'standard', '']);
    expect(editedCard()).toBe(surface.card);
    expect(resolveActiveCard()).toMatchObject({ width: 700, height: 500, pattern: 'led', fps: 25 });
  });

  it.each([
    ['fps', 50],
    ['duration', 30],
    ['countDown', true],
  ] as const)('sends the project timing key %s to the state while a surface is edited', (key, value) => {
    open(1, 3);
    const card = editingSurface()!.card;
    setSetting(key, value);
    expect(state[key]).toBe(value);
    expect(getSetting(key)).toBe(value);
    expect(card).not.toHaveProperty(key);
  });
});
