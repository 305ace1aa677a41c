import { describe, expect, it } from 'vitest';
import { canvasTooLarge, maxCanvasArea, maxCanvasSide, type CanvasSubject, type CanvasUse } from './canvasLimits';

describe('canvasTooLarge', () => {
  it('holds the smaller of the measured platform limits', () => {
    expect([maxCanvasSide, maxCanvasArea]).toEqual([65535, 268435456]);
  });

  it.each<[number, number]>([
    [1920, 1080], [1, 1], [65535, 1], [1, 65535], [65535, 4096], [16384, 16384], [65535.9, 4096],
  ])('draws %s × %s', (w, h) => {
    expect(canvasTooLarge(w, h)).toBeNull();
  });

  it.each<[number, number, CanvasSubject, CanvasUse, string]>([
    [2147483648, 1080, 'Output', 'preview', 'Output too large to preview: 2147483648 × 1080 px (largest 65535 px per side)'],
    [1e308, 1080, 'Output', 'export', 'Output too large to export: 1e+308 × 1080 px (largest 65535 px per side)'],
    [1920, Infinity, 'Card', 'ndi', 'Card too large to send over NDI: 1920 × Infinity px (largest 65535 px per side)'],
    [65536, 1, 'Project', 'preview', 'Project too large to preview: 65536 × 1 px (largest 65535 px per side)'],
    [16384, 16385, 'Card', 'export', 'Card too large to export: 16384 × 16385 px (largest 268435456 px in all)'],
    [65535, 4097, 'Output', 'ndi', 'Output too large to send over NDI: 65535 × 4097 px (largest 268435456 px in all)'],
    [0, 1080, 'Output', 'preview', 'Output too small to preview: 0 × 1080 px (at least 1 px per side)'],
    [1920, 0.5, 'Card', 'export', 'Card too small to export: 1920 × 0.5 px (at least 1 px per side)'],
    [-5, 1080, 'Output', 'preview', 'Output too small to preview: -5 × 1080 px (at least 1 px per side)'],
    [NaN, 1080, 'Output', 'export', 'Output has no size to export: NaN × 1080 px'],
  ])('refuses %s × %s (%s, %s)', (w, h, subject, use, message) => {
    expect(canvasTooLarge(w, h, subject, use)).toBe(message);
  });
});
