import { describe, expect, it } from 'vitest';
import type { ReturnStatus } from '../host';
import { figuresText, logText } from './texts';

function status(overrides: Partial<ReturnStatus> = {}): ReturnStatus {
  return {
    running: true, source: 'BARSMITH - OUTPUT 1', frames: 100, codedFrames: 100, codeSeen: true,
    latencyMs: 80, latencyFrames: 2, dropped: 0, repeated: 0, exact: true, psnr: null,
    sentWidth: 1920, sentHeight: 1080, width: 1920, height: 1080, scaleX: 1, scaleY: 1, offsetX: 0, offsetY: 0,
    cropped: false, levels: '', arrivalFps: 25, jitterMs: 0.2, refused: 0, refusal: '',
    ...overrides,
  };
}

describe('the Return panel\'s figures', () => {
  it.each<[string, Partial<ReturnStatus>, string]>([
    ['an exact return', {}, 'Latency 2.0 frames (80 ms) · 0 dropped · 0 repeated · exact'],
    ['late, with drops and repeats', { latencyFrames: 3.04, latencyMs: 60.8, dropped: 1, repeated: 2 },
      'Latency 3.0 frames (61 ms) · 1 dropped · 2 repeated · exact'],
    ['scaled, shifted, with its PSNR', { width: 1280, height: 720, scaleX: 2 / 3, scaleY: 2 / 3, offsetX: 0.9, exact: false, psnr: 38.24 },
      'Latency 2.0 frames (80 ms) · 0 dropped · 0 repeated · scaled 1920×1080 → 1280×720 · offset +1 px x · PSNR 38.2 dB'],
    ['shifted up and left', { offsetX: -1.2, offsetY: -2, exact: false, psnr: 22 },
      'Latency 2.0 frames (80 ms) · 0 dropped · 0 repeated · offset -1 px x · offset -2 px y · PSNR 22.0 dB'],
    ['cropped', { width: 1280, height: 720, scaleX: 1, scaleY: 1, cropped: true, exact: false, psnr: 12.3 },
      'Latency 2.0 frames (80 ms) · 0 dropped · 0 repeated · cropped or padded: 1920×1080 arrives as 1280×720, scaled ×1.000 · PSNR 12.3 dB'],
    ['squeezed levels', { levels: 'levels 16–235: full range taken as limited', exact: false, psnr: 30 },
      'Latency 2.0 frames (80 ms) · 0 dropped · 0 repeated · levels 16–235: full range taken as limited · PSNR 30.0 dB'],
    ['without a frame code', { codeSeen: false, codedFrames: 0, latencyMs: null, latencyFrames: null, arrivalFps: 49.96, jitterMs: 1.26 },
      'No frame code of this program in the return: 50.0 frames/s arriving, jitter 1.3 ms. Tick "Frame code" on the streamed card to measure latency, drops and exactness.'],
    ['before the first frame', { frames: 0 }, 'Waiting for frames from BARSMITH - OUTPUT 1…'],
    ['only refused frames', { frames: 0, refused: 12, refusal: 'received frame refused: pixel format YV12 (only RGBA, RGBX, BGRA, BGRX and UYVY are read)' },
      '12 frames refused: received frame refused: pixel format YV12 (only RGBA, RGBX, BGRA, BGRX and UYVY are read)'],
    ['stopped', { running: false }, ''],
  ])('%s', (_name, overrides, text) => {
    expect(figuresText(status(overrides))).toBe(text);
  });

  it('says where the log goes, or that it does not', () => {
    expect(logText('soak.csv')).toBe('Logging a line a second to soak.csv.');
    expect(logText(false)).toBe('Not logging: the save dialog was cancelled.');
  });
});
