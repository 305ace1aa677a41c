import { describe, expect, it } from 'vitest';
import {
  cardClipTail, cardMp4Name, cardPngName, cardsZipped, clipSuffix, encodingOf, failedStatus, filesSaved, mapClipTail,
  mapMp4Name, mapPngName, megabytes, mp4Saved, projectMp4Name, projectPngName,
} from './names';
import { sanitise } from './testing';
import { ZipPaths } from './zipPaths';

const timing = { fps: 25, duration: 10 };

describe('file names', () => {
  it.each([
    [cardPngName(sanitise, null, 1920, 1080), 'barsmith_1920x1080.png'],
    [cardMp4Name(sanitise, null, 1920, 1080, timing), 'barsmith_1920x1080_25fps_10s.mp4'],
    [cardPngName(sanitise, 'S/L', 1280, 720), 'barsmith_S_L_1280x720.png'],
    [cardPngName(sanitise, '', 1280, 720), 'barsmith_card_1280x720.png'],
    [cardMp4Name(sanitise, 'IMAG L', 1921, 1081, { fps: 50, duration: 30 }), 'barsmith_IMAG_L_1921x1081_50fps_30s.mp4'],
    [mapPngName(sanitise, '', 1920, 1080), 'outputmap_output_1920x1080.png'],
    [mapPngName(sanitise, 'LED-WALL (main)', 1920, 1080), 'outputmap_LED-WALL_main__1920x1080.png'],
    [mapMp4Name(sanitise, 'OUTPUT 1', 3840, 2160, { fps: 60, duration: 1 }), 'outputmap_OUTPUT_1_3840x2160_60fps_1s.mp4'],
    [projectPngName(3840, 1080), 'project_3840x1080.png'],
    [projectMp4Name(3840, 1080, { fps: 24, duration: 120 }), 'project_3840x1080_24fps_120s.mp4'],
    [clipSuffix({ fps: 30, duration: 2.5 }), '30fps_2.5s.mp4'],
    [cardMp4Name(sanitise, null, 1920, 1080, { fps: 29.97, duration: 10 }), 'barsmith_1920x1080_29.97fps_10s.mp4'],
    [clipSuffix({ fps: 23.976, duration: 60 }), '23.976fps_60s.mp4'],
    [clipSuffix({ fps: 119.88, duration: 1 }), '119.88fps_1s.mp4'],
  ])('%s', (name, expected) => {
    expect(name).toBe(expected);
  });
});

describe('status texts', () => {
  it.each([
    [mp4Saved(3_249_999, cardClipTail({ audio: true, audioSkipped: false })), 'MP4 saved (3.2 MB) with beep track.'],
    [mp4Saved(3_200_000, cardClipTail({ audio: false, audioSkipped: true })), 'MP4 saved (3.2 MB) — no audio (AAC encode unsupported here).'],
    [mp4Saved(52_000, cardClipTail({ audio: false, audioSkipped: false })), 'MP4 saved (0.1 MB).'],
    [mapClipTail({ audio: false }), '.'],
    [mapClipTail({ audio: true }), ' with beep track.'],
    [mp4Saved(3_200_000, cardClipTail({ audio: true, audioSkipped: false, audioDelayUnknown: true })),
      'MP4 saved (3.2 MB) with beep track — encoder delay not measured: beeps may start after their flash frames.'],
    [mapClipTail({ audio: true, audioDelayUnknown: true }), ' with beep track — encoder delay not measured: beeps may start after their flash frames.'],
    [mapClipTail({ audio: true, audioDelayUnknown: false }), ' with beep track.'],
    [filesSaved(1, 'card PNG'), '1 card PNG saved.'],
    [filesSaved(2, 'card PNG'), '2 card PNGs saved.'],
    [filesSaved(3, 'output MP4'), '3 output MP4s saved.'],
    [cardsZipped(1, 1_050_000), '1 clean card zipped (1.1 MB).'],
    [cardsZipped(8, 20_000_000), '8 clean cards zipped (20.0 MB).'],
    [encodingOf(0, 2, 'S/L'), 'Encoding 1/2: S/L…'],
    [failedStatus(new Error('date not in range 1980-2099')), 'Export failed: date not in range 1980-2099'],
    [megabytes(0), '0.0'],
  ])('%s', (text, expected) => {
    expect(text).toBe(expected);
  });

  it('uses the single ellipsis and em dash characters', () => {
    expect(encodingOf(0, 1, 'x').at(-1)).toBe('\u2026');
    expect(cardClipTail({ audio: false, audioSkipped: true })[1]).toBe('\u2014');
  });
});

describe('archive paths', () => {
  it('numbers repeats from 2 within a folder, case-sensitively, and keeps folders apart', () => {
    const paths = new ZipPaths(sanitise);
    expect([
      paths.take('OUTPUT 1', 'US', 1920, 1080),
      paths.take('OUTPUT 1', 'US', 1920, 1080),
      paths.take('OUTPUT 1', 'US', 1920, 1080),
      paths.take('OUTPUT 2', 'US', 1920, 1080),
      paths.take('OUTPUT/1', 'US', 1920, 1080),
      paths.take('OUTPUT 1', 'us', 1920, 1080),
      paths.take('OUTPUT 1', 'US', 1280, 720),
      paths.take('', 'US', 1280, 720),
    ]).toEqual([
      'OUTPUT_1/barsmith_US_1920x1080.png',
      'OUTPUT_1/barsmith_US_2_1920x1080.png',
      'OUTPUT_1/barsmith_US_3_1920x1080.png',
      'OUTPUT_2/barsmith_US_1920x1080.png',
      'OUTPUT_1/barsmith_US_4_1920x1080.png',
      'OUTPUT_1/barsmith_us_1920x1080.png',
      'OUTPUT_1/barsmith_US_1280x720.png',
      'card/barsmith_US_1280x720.png',
    ]);
  });

  it('skips a numbered path a surface label already took', () => {
    const paths = new ZipPaths(sanitise);
    expect([paths.take('A', 'US_2', 8, 8), paths.take('A', 'US', 8, 8), paths.take('A', 'US', 8, 8)])
      .toEqual(['A/barsmith_US_2_8x8.png', 'A/barsmith_US_8x8.png', 'A/barsmith_US_3_8x8.png']);
  });
});
