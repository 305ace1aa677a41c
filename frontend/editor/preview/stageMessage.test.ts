import { describe, expect, it } from 'vitest';
import type { OutputRecord } from '../../project';
import { previewRefusal, showStageMessage } from './stageMessage';
import type { EditorMode } from './types';

const editor = (mode: EditorMode, output: Partial<OutputRecord> | null = { id: 1 }) => ({
  currentMode: () => mode,
  activeOutput: () => output as OutputRecord | null,
});

describe('the stage for a picture the platform cannot draw', () => {
  it.each<[string, EditorMode, Partial<OutputRecord> | null, [number, number], string | null]>([
    ['a full HD card draws', 'card', null, [1920, 1080], null],
    ['the largest side draws', 'map', { id: 1 }, [65535, 4096], null],
    ['an output 2^31 px wide', 'map', { id: 1 }, [2147483648, 1080], 'Output too large to preview: 2147483648 × 1080 px (largest 65535 px per side)'],
    ['a card of too many pixels', 'card', null, [16384, 16385], 'Card too large to preview: 16384 × 16385 px (largest 268435456 px in all)'],
    ['a project 1e308 px wide', 'project', null, [1e308, 1080], 'Project too large to preview: 1e+308 × 1080 px (largest 65535 px per side)'],
    ['a card of no width', 'card', null, [0, 1080], 'Card too small to preview: 0 × 1080 px (at least 1 px per side)'],
    ['the map with no output open keeps its empty canvas', 'map', null, [0, 0], null],
  ])('%s', (_, mode, output, size, message) => {
    expect(previewRefusal(editor(mode, output), size)).toBe(message);
  });

  it('hides the canvas behind the text and brings it back', () => {
    const parts = { canvas: { hidden: false }, notice: { hidden: true, textContent: null as string | null } };
    showStageMessage(parts, 'Output too large');
    expect(parts).toEqual({ canvas: { hidden: true }, notice: { hidden: false, textContent: 'Output too large' } });
    showStageMessage(parts, null);
    expect([parts.canvas.hidden, parts.notice.hidden]).toEqual([false, true]);
  });
});
