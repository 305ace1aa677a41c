import { describe, expect, it } from 'vitest';
import { drawLevelPatches } from './levelPatches';
import { sansStack } from '../fonts';
import { expectBlockRow, fontParts, r6all, rects, record } from './testUtil';

describe('drawLevelPatches', () => {
  it.each([
    {
      name: 'levelsL default on 1920 × 1080', W: 1920, H: 1080, key: 'levelsL' as const, anchor: { x: 0.095625, y: 0.915 },
      box: [86.4, 963.9, 194.4, 48.6], pw: 64.8, drawn: 65, label: [183.6, 1021.14], size: 19.44,
      colours: ['#000000', '#050505', '#0a0a0a'], text: 'BLACK 0 / 2 / 4%',
    },
    {
      // The white row ends 0.045·W from the right edge.
      name: 'levelsR default on 1920 × 1080', W: 1920, H: 1080, key: 'levelsR' as const, anchor: { x: 1 - 0.095625, y: 0.915 },
      box: [1639.2, 963.9, 194.4, 48.6], pw: 64.8, drawn: 65, label: [1736.4, 1021.14], size: 19.44,
      colours: ['#ffffff', '#fafafa', '#f2f2f2'], text: 'WHITE 100 / 98 / 95%',
    },
    {
      name: 'levelsL default on 1080 × 1920', W: 1080, H: 1920, key: 'levelsL' as const, anchor: { x: 0.135, y: 0.915 },
      box: [48.6, 1713.6, 194.4, 86.4], pw: 64.8, drawn: 65, label: [145.8, 1808.64], size: 19.44,
      colours: ['#000000', '#050505', '#0a0a0a'], text: 'BLACK 0 / 2 / 4%',
    },
  ])('$name: patches, outline and label under them', ({ W, H, key, anchor, box, pw, drawn, label, size, colours, text }) => {
    const { rc, hitboxes } = record((s) => drawLevelPatches(s, W, H, Math.min(W, H), '#ffffff', key, colours as [string, string, string], text, anchor));
    expect(hitboxes).toEqual([{ key, bbox: box }]);
    const [x0, y0, w, h] = box as [number, number, number, number];
    expectBlockRow(rects(rc, 'fillRect'), colours, x0, y0, pw, drawn, h);
    expect(rects(rc, 'strokeRect').map((r) => [r.state.strokeStyle, r.state.lineWidth, ...r.box])).toEqual([
      ['rgba(255, 255, 255, 0.8)', 1, ...r6all([x0 + 0.5, y0 + 0.5, w - 1, h - 1])],
    ]);
    const [labelCall] = rc.ops('fillText');
    expect(labelCall!.args).toEqual([text, ...label]);
    expect(labelCall!.state).toMatchObject({ fillStyle: 'rgba(255, 255, 255, 0.8)', textAlign: 'center', textBaseline: 'top' });
    expect(fontParts(labelCall!.state.font)).toEqual({ weight: '600', size, family: sansStack });
  });
});
