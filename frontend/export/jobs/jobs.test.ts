import { describe, expect, it, vi } from 'vitest';
import type { OutputRecord } from '../../project/index';
import { cancelledOutcome, savedOutcome, type SaveOutcome } from '../../project/index';
import { makeExportJobs, type ExportButtonId } from './jobs';
import { fakeDeps, projectState, surface, type FakeDepsOptions } from './testing';

// OUTPUT 1 holds two ticked surfaces (US with the sync flash, S/L) and an unticked one;
// the second output has no name; OUTPUT/1 sanitises to the first one's folder.
function fixture() {
  const state = projectState([
    {
      id: 1, name: 'OUTPUT 1', width: 1920, height: 1080,
      screens: [
        surface(1, 'US', 1920, 1080, {}, { syncFlash: true }),
        surface(2, 'US', 1920, 1080, { include: false }),
        surface(3, 'S/L', 1280, 720),
      ],
    },
    { id: 2, name: '', width: 1280, height: 720, px: 1920, screens: [surface(4, 'US', 640, 360)] },
    { id: 3, name: 'OUTPUT/1', width: 3841, height: 2160, py: 1080, screens: [surface(5, 'US', 1920, 1080)] },
  ], { width: 1921, height: 1081, syncFlash: true, fps: 25, duration: 10 });
  const [first, unnamed, third] = state.project.outputs as [OutputRecord, OutputRecord, OutputRecord];
  return { state, first, unnamed, third };
}

async function run(id: ExportButtonId, options: (f: ReturnType<typeof fixture>) => FakeDepsOptions = () => ({})) {
  const f = fixture();
  const { deps, sink, rec } = fakeDeps(f.state, options(f));
  await makeExportJobs(deps, sink)[id]();
  return rec;
}

describe('the eleven jobs: files and status texts', () => {
  it.each<[string, ExportButtonId, (f: ReturnType<typeof fixture>) => FakeDepsOptions, string[], string[]]>([
    ['standalone card PNG', 'exportPng', () => ({}), ['barsmith_1921x1081.png'], ['PNG saved.']],
    ['edited surface PNG', 'exportPng', (f) => ({ editing: f.first.screens[2]! }), ['barsmith_S_L_1280x720.png'], ['PNG saved.']],
    ['edited surface with no label', 'exportPng', (f) => ({ editing: { ...f.first.screens[2]!, label: '' } }), ['barsmith_card_1280x720.png'], ['PNG saved.']],
    ['card MP4, beep wanted but no AAC', 'exportMp4', () => ({}), ['barsmith_1921x1081_25fps_10s.mp4'],
      ['Encoding…', 'MP4 saved (3.2 MB) — no audio (AAC encode unsupported here).']],
    ['card MP4 with AAC', 'exportMp4', () => ({ aac: true }), ['barsmith_1921x1081_25fps_10s.mp4'], ['Encoding…', 'MP4 saved (3.2 MB) with beep track.']],
    ['edited surface MP4 without flash', 'exportMp4', (f) => ({ editing: f.first.screens[2]! }), ['barsmith_S_L_1280x720_25fps_10s.mp4'], ['Encoding…', 'MP4 saved (3.2 MB).']],
    ['map PNG', 'exportMapPng', (f) => ({ activeOutput: f.first }), ['outputmap_OUTPUT_1_1920x1080.png'], ['Map PNG saved.']],
    ['map PNG of an unnamed output', 'exportMapPng', (f) => ({ activeOutput: f.unnamed }), ['outputmap_output_1280x720.png'], ['Map PNG saved.']],
    ['map MP4: a skipped beep goes unmentioned', 'exportMapMp4', (f) => ({ activeOutput: f.first }), ['outputmap_OUTPUT_1_1920x1080_25fps_10s.mp4'], ['Encoding map…', 'Map MP4 saved (3.2 MB).']],
    ['map MP4 with AAC', 'exportMapMp4', (f) => ({ activeOutput: f.first, aac: true }), ['outputmap_OUTPUT_1_1920x1080_25fps_10s.mp4'], ['Encoding map…', 'Map MP4 saved (3.2 MB) with beep track.']],
    ['cards PNG: ticked surfaces only', 'exportCardsPng', (f) => ({ activeOutput: f.first }), ['barsmith_US_1920x1080.png', 'barsmith_S_L_1280x720.png'], ['2 card PNGs saved.']],
    ['cards PNG of one surface', 'exportCardsPng', (f) => ({ activeOutput: f.unnamed }), ['barsmith_US_640x360.png'], ['1 card PNG saved.']],
    ['cards MP4', 'exportCardsMp4', (f) => ({ activeOutput: f.first }), ['barsmith_US_1920x1080_25fps_10s.mp4', 'barsmith_S_L_1280x720_25fps_10s.mp4'],
      ['Encoding 1/2: US…', 'Encoding 2/2: S/L…', '2 card MP4s saved.']],
    ['cards MP4 of one surface', 'exportCardsMp4', (f) => ({ activeOutput: f.third }), ['barsmith_US_1920x1080_25fps_10s.mp4'], ['Encoding 1/1: US…', '1 card MP4 saved.']],
    ['project PNG', 'exportProjectPng', () => ({}), ['project_3841x3240.png'], ['Project PNG saved.']],
    ['project MP4', 'exportProjectMp4', () => ({}), ['project_3841x3240_25fps_10s.mp4'], ['Encoding project…', 'Project MP4 saved (3.2 MB).']],
    ['outputs PNG', 'exportOutputsPng', () => ({}), ['outputmap_OUTPUT_1_1920x1080.png', 'outputmap_output_1280x720.png', 'outputmap_OUTPUT_1_3841x2160.png'], ['3 output PNGs saved.']],
    ['outputs MP4: raw names in the running texts', 'exportOutputsMp4', () => ({}),
      ['outputmap_OUTPUT_1_1920x1080_25fps_10s.mp4', 'outputmap_output_1280x720_25fps_10s.mp4', 'outputmap_OUTPUT_1_3841x2160_25fps_10s.mp4'],
      ['Encoding 1/3: OUTPUT 1…', 'Encoding 2/3: …', 'Encoding 3/3: OUTPUT/1…', '3 output MP4s saved.']],
    ['all surface cards', 'exportAllCardsZip', () => ({}), ['barsmiths.zip'], ['Zipping…', '5 clean cards zipped (2.0 MB).']],
  ])('%s', async (_, id, options, files, statuses) => {
    const rec = await run(id, options);
    expect(rec.saved.map(([name]) => name)).toEqual(files);
    expect(rec.statuses).toEqual(statuses);
  });

  it.each<[ExportButtonId, string]>([
    ['exportCardsPng', 'No surfaces ticked.'],
    ['exportCardsMp4', 'No surfaces ticked.'],
  ])('%s ends without a file when no surface is ticked', async (id, status) => {
    const rec = await run(id, (f) => ({ activeOutput: { ...f.first, screens: [f.first.screens[1]!] } }));
    expect([rec.saved, rec.statuses]).toEqual([[], [status]]);
  });

  it('the ZIP ends without a file when the project has no surface', async () => {
    const { deps, sink, rec } = fakeDeps(projectState([{ id: 1, name: 'A', screens: [] }]));
    await makeExportJobs(deps, sink).exportAllCardsZip();
    expect([rec.saved, rec.statuses, rec.pngs]).toEqual([[], ['No surfaces in this project.'], []]);
  });
});

describe('what the jobs draw', () => {
  it('asks for clips of the stored size, with the beep as the cards want it', async () => {
    const rec = await run('exportOutputsMp4');
    expect(rec.clips.map(({ request: r }) => [r.width, r.height, r.fps, r.duration, r.withBeep])).toEqual([
      [1920, 1080, 25, 10, true], [1280, 720, 25, 10, false], [3841, 2160, 25, 10, false],
    ]);
    const project = await run('exportProjectMp4');
    expect(project.clips.map(({ request: r }) => [r.width, r.height, r.withBeep])).toEqual([[3841, 3240, true]]);
  });

  it('lays a card clip out at the encoded size', async () => {
    const rec = await run('exportMp4');
    const fills = rec.clips[0]!.rc.calls.filter((c) => c.op === 'fillRect').map((c) => c.args.join(','));
    expect(fills).toContain('0,0,1920,1080');
    expect(fills.some((f) => f.includes('1921') || f.includes('1081'))).toBe(false);
  });

  it('draws stills at the playhead and the archive at 0 without counter, motion, animation or flash', async () => {
    const options = (f: ReturnType<typeof fixture>) => {
      for (const o of f.state.project.outputs) for (const s of o.screens) Object.assign(s.card, { animation: 'bounce', syncFlash: true });
      return { activeOutput: f.first, playhead: 3.48 };
    };
    const cards = await run('exportCardsPng', options);
    expect(cards.pngs[0]!.texts).toContain('03:12'); // the counter at 3.48 s
    const zip = await run('exportAllCardsZip', options);
    expect(zip.pngs.map((p) => [p.width, p.height])).toEqual([[1920, 1080], [1920, 1080], [1280, 720], [640, 360], [1920, 1080]]);
    for (const png of zip.pngs) {
      expect(png.texts.filter((t) => /^\d\d:\d\d$/.test(t))).toEqual([]);
      // No flash band: nothing pure white across the top 4 % of the card.
      const band = png.rc.calls.filter((c) => c.op === 'fillRect' && c.state.fillStyle === '#ffffff' && c.args[0] === 0 && c.args[1] === 0 && c.args[2] === png.width);
      expect(band).toEqual([]);
    }
    expect(zip.progress).toEqual([0.2, 0.4, 0.6, 0.8, 1]);
  });

  it('names archive entries by folder with a running number for repeats', async () => {
    const rec = await run('exportAllCardsZip');
    expect(rec.zipPaths).toEqual([
      'OUTPUT_1/barsmith_US_1920x1080.png',
      'OUTPUT_1/barsmith_US_2_1920x1080.png',
      'OUTPUT_1/barsmith_S_L_1280x720.png',
      'card/barsmith_US_640x360.png',
      'OUTPUT_1/barsmith_US_3_1920x1080.png',
    ]);
  });

  it('moves the bar per file, and per clip fraction for multi-clip exports', async () => {
    expect((await run('exportOutputsPng')).progress).toEqual([1 / 3, 2 / 3, 1]);
    expect((await run('exportCardsMp4', (f) => ({ activeOutput: f.first }))).progress).toEqual([0.25, 0.75]);
    expect((await run('exportMp4')).progress).toEqual([0.5]);
  });
});

describe('what the status says once the host has answered', () => {
  const failed = (error: string): SaveOutcome => ({ kind: 'failed', error });

  it.each<[string, ExportButtonId, (f: ReturnType<typeof fixture>) => FakeDepsOptions, string]>([
    ['a written card PNG names its file', 'exportPng', () => ({ outcomes: [savedOutcome] }), 'PNG saved as barsmith_1921x1081.png.'],
    ['a written MP4 names its file before the tail', 'exportMp4', () => ({ outcomes: [savedOutcome] }),
      'MP4 saved (3.2 MB) as barsmith_1921x1081_25fps_10s.mp4 — no audio (AAC encode unsupported here).'],
    ['an MP4 the user renamed in the dialog', 'exportMapMp4', (f) => ({ activeOutput: f.first, outcomes: [{ kind: 'saved', name: 'opening.mp4' }] }), 'Map MP4 saved (3.2 MB) as opening.mp4.'],
    ['a written MP4 with its beep', 'exportMp4', () => ({ outcomes: [savedOutcome], aac: true }), 'MP4 saved (3.2 MB) as barsmith_1921x1081_25fps_10s.mp4 with beep track.'],
    ['a written map PNG', 'exportMapPng', (f) => ({ activeOutput: f.first, outcomes: [savedOutcome] }), 'Map PNG saved as outputmap_OUTPUT_1_1920x1080.png.'],
    ['a written map MP4', 'exportMapMp4', (f) => ({ activeOutput: f.first, outcomes: [savedOutcome] }), 'Map MP4 saved (3.2 MB) as outputmap_OUTPUT_1_1920x1080_25fps_10s.mp4.'],
    ['a written project MP4', 'exportProjectMp4', () => ({ outcomes: [savedOutcome] }), 'Project MP4 saved (3.2 MB) as project_3841x3240_25fps_10s.mp4.'],
    ['a written archive', 'exportAllCardsZip', () => ({ outcomes: [savedOutcome] }), '5 clean cards zipped (2.0 MB) and saved as barsmiths.zip.'],
    ['a cancelled dialog', 'exportMp4', () => ({ outcomes: [cancelledOutcome] }), 'Not saved: the save dialog was cancelled.'],
    ['a folder that cannot be written', 'exportProjectPng', () => ({ outcomes: [failed('Permission denied')] }), 'Could not save: Permission denied'],
    ['all files of a multi-file export written', 'exportOutputsPng', () => ({ outcomes: [savedOutcome, savedOutcome, savedOutcome] }), '3 output PNGs saved.'],
  ])('%s', async (_label, id, options, status) => {
    const rec = await run(id, options);
    expect(rec.statuses.at(-1)).toBe(status);
  });

  it.each<[string, ExportButtonId, (f: ReturnType<typeof fixture>) => FakeDepsOptions, string[], string]>([
    ['the second of three dialogs cancelled', 'exportOutputsMp4', () => ({ outcomes: [savedOutcome, cancelledOutcome, savedOutcome] }),
      ['outputmap_OUTPUT_1_1920x1080_25fps_10s.mp4', 'outputmap_output_1280x720_25fps_10s.mp4'],
      'Not saved: the save dialog was cancelled. 1 of 3 output MP4s saved.'],
    ['the first dialog cancelled', 'exportCardsPng', (f) => ({ activeOutput: f.first, outcomes: [cancelledOutcome] }),
      ['barsmith_US_1920x1080.png'], 'Not saved: the save dialog was cancelled. 0 of 2 card PNGs saved.'],
    ['a write failing on the second file', 'exportCardsMp4', (f) => ({ activeOutput: f.first, outcomes: [savedOutcome, failed('No space left on device')] }),
      ['barsmith_US_1920x1080_25fps_10s.mp4', 'barsmith_S_L_1280x720_25fps_10s.mp4'],
      'Could not save: No space left on device. 1 of 2 card MP4s saved.'],
    ['the only file cancelled', 'exportCardsPng', (f) => ({ activeOutput: f.unnamed, outcomes: [cancelledOutcome] }),
      ['barsmith_US_640x360.png'], 'Not saved: the save dialog was cancelled.'],
  ])('stops a multi-file export when %s, makes nothing more and says how many were saved', async (_label, id, options, files, status) => {
    const rec = await run(id, options);
    expect(rec.saved.map(([name]) => name)).toEqual(files);
    expect(rec.statuses.at(-1)).toBe(status);
    expect(rec.clips.length + rec.pngs.length).toBe(files.length);
  });

  it('makes the next file only after the one before has been answered', async () => {
    const answers: ((outcome: SaveOutcome) => void)[] = [];
    const f = fixture();
    const { deps, sink, rec } = fakeDeps(f.state);
    deps.saveBlob = (blob, name) => {
      rec.saved.push([name, blob.size]);
      return new Promise((resolve) => answers.push(resolve));
    };
    const running = makeExportJobs(deps, sink).exportOutputsPng();
    await vi.waitFor(() => expect(answers).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(rec.pngs).toHaveLength(1);
    answers[0]!(savedOutcome);
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    expect(rec.pngs).toHaveLength(2);
    answers[1]!(savedOutcome);
    await vi.waitFor(() => expect(answers).toHaveLength(3));
    answers[2]!(savedOutcome);
    await running;
    expect(rec.statuses).toEqual(['3 output PNGs saved.']);
  });
});
