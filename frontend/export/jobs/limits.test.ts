import { describe, expect, it } from 'vitest';
import type { OutputRecord, State } from '../../project/index';
import { makeExportJobs, type ExportButtonId } from './jobs';
import { exportState, runExport } from './runExport';
import { fakeDeps, projectState, surface, type FakeDepsOptions } from './testing';

// OUTPUT 1 is fine; WIDE is 2^31 px wide with a fine surface; SQUARE holds a
// surface of more pixels than any canvas while each side is allowed.
function fixture() {
  const state = projectState([
    { id: 1, name: 'OUTPUT 1', width: 1920, height: 1080, screens: [surface(1, 'US', 1920, 1080)] },
    { id: 2, name: 'WIDE', width: 2147483648, height: 1080, py: 1080, screens: [surface(2, 'US', 1920, 1080)] },
    { id: 3, name: 'SQUARE', width: 1920, height: 1080, py: 2160, screens: [surface(3, 'US', 1920, 1080), surface(4, 'BIG', 16384, 16385)] },
  ], { fps: 25, duration: 10 });
  const [ok, wide, square] = state.project.outputs as [OutputRecord, OutputRecord, OutputRecord];
  return { state, ok, wide, square };
}

type Fixture = ReturnType<typeof fixture>;

async function failed(id: ExportButtonId, options: (f: Fixture) => FakeDepsOptions, change: (s: State) => void = () => {}) {
  const f = fixture();
  change(f.state);
  const { deps, sink, rec } = fakeDeps(f.state, options(f));
  const status = { textContent: null as string | null };
  await runExport({ buttons: [], progress: { value: 0, hidden: true }, status }, makeExportJobs(deps, sink)[id]);
  return { status: status.textContent, rec };
}

const wide = 'Output too large to export: 2147483648 × 1080 px (largest 65535 px per side)';
const big = 'Card too large to export: 16384 × 16385 px (largest 268435456 px in all)';

describe('exports of a size past the canvas limits', () => {
  it.each<[ExportButtonId, (f: Fixture) => FakeDepsOptions, string]>([
    ['exportMapPng', (f) => ({ activeOutput: f.wide }), wide],
    ['exportMapMp4', (f) => ({ activeOutput: f.wide }), wide],
    ['exportOutputsPng', () => ({}), wide],
    ['exportOutputsMp4', () => ({}), wide],
    ['exportProjectPng', () => ({}), 'Project too large to export: 2147483648 × 3240 px (largest 65535 px per side)'],
    ['exportProjectMp4', () => ({}), 'Project too large to export: 2147483648 × 3240 px (largest 65535 px per side)'],
    ['exportCardsPng', (f) => ({ activeOutput: f.square }), big],
    ['exportCardsMp4', (f) => ({ activeOutput: f.square }), big],
    ['exportPng', (f) => ({ editing: f.square.screens[1]! }), big],
    ['exportMp4', (f) => ({ editing: f.square.screens[1]! }), big],
    ['exportAllCardsZip', () => ({}), big],
  ])('%s fails naming the limit, before any canvas, clip or file', async (id, options, message) => {
    const { status, rec } = await failed(id, options);
    expect(status).toBe(`Export failed: ${message}`);
    // A set is checked whole first: not even the good outputs or surfaces before it are made.
    expect([rec.saved, rec.pngs, rec.clips]).toEqual([[], [], []]);
    expect(exportState.exporting).toBe(false);
  });

  it.each<[string, (s: State) => void, string]>([
    ['a card wider than any canvas', (s) => { s.width = 65536; }, 'Card too large to export: 65536 × 1080 px (largest 65535 px per side)'],
    ['a card of no width', (s) => { s.width = 0; }, 'Card too small to export: 0 × 1080 px (at least 1 px per side)'],
  ])('the standalone card: %s', async (_, change, message) => {
    const png = await failed('exportPng', () => ({}), change);
    const mp4 = await failed('exportMp4', () => ({}), change);
    expect([png.status, mp4.status]).toEqual([`Export failed: ${message}`, `Export failed: ${message}`]);
  });

  it('the largest allowed sizes still export', async () => {
    const { status, rec } = await failed('exportMapPng', (f) => ({ activeOutput: { ...f.ok, width: 65535, height: 4096 } }));
    expect(status).toBe(null);
    expect(rec.saved.map(([name]) => name)).toEqual(['outputmap_OUTPUT_1_65535x4096.png']);
  });
});
