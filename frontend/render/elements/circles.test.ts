import { describe, expect, it } from 'vitest';
import { drawCircles } from './circles';
import { drawFocusStars } from './focusStars';
import { arcs, polylines, r6, record } from './testUtil';

const full = 2 * Math.PI;
const corners1080 = [[172.8, 172.8], [1747.2, 172.8], [1747.2, 907.2], [172.8, 907.2]];

describe('drawCircles', () => {
  it.each([
    { W: 1920, H: 1080, radius: 486, width: 2.16, dot: 4.32, cornerR: 118.8, corners: corners1080, cross: [960.5, 540.5] },
    { W: 640, H: 360, radius: 162, width: 2, dot: 2, cornerR: 39.6, corners: [[57.6, 57.6], [582.4, 57.6], [582.4, 302.4], [57.6, 302.4]], cross: [320.5, 180.5] },
    { W: 1081, H: 1921, radius: 486.45, width: 2.162, dot: 4.324, cornerR: 118.91, corners: [[172.96, 172.96], [908.04, 172.96], [908.04, 1748.04], [172.96, 1748.04]], cross: [541.5, 961.5] },
  ])('$W × $H: radii, widths, corner centres and crisp crosshair', ({ W, H, radius, width, dot, cornerR, corners, cross }) => {
    const M = Math.min(W, H);
    const { rc } = record((s) => drawCircles(s, W, H, W / 2, H / 2, M, '#ffffff', false));
    const all = arcs(rc);
    expect(all).toEqual([
      { op: 'stroke', arc: [W / 2, H / 2, radius, 0, r6(full)], state: expect.objectContaining({ strokeStyle: '#ffffff', lineWidth: width }) },
      ...corners.map(([x, y]) => ({ op: 'stroke', arc: [x, y, cornerR, 0, r6(full)], state: expect.objectContaining({ strokeStyle: '#ffffff', lineWidth: width }) })),
      { op: 'fill', arc: [W / 2, H / 2, dot, 0, r6(full)], state: expect.objectContaining({ fillStyle: '#ffffff' }) },
    ]);
    const crosshair = rc.paths.find((p) => p.state.lineWidth === 1)!;
    expect(crosshair.state.strokeStyle).toBe('rgba(255, 255, 255, 0.9)');
    expect(polylines(crosshair.segments)).toEqual([[[cross[0], 0], [cross[0], H]], [[0, cross[1]], [W, cross[1]]]]);
  });

  it.each([
    { showFocusStars: false, crosses: corners1080.map(([x, y]) => [[[x! - 118.8, y], [x! + 118.8, y]], [[x, y! - 118.8], [x, y! + 118.8]]]) },
    { showFocusStars: true, crosses: [] },
  ])('crosses in the corner circles with showFocusStars $showFocusStars', ({ showFocusStars, crosses }) => {
    const { rc } = record((s) => drawCircles(s, 1920, 1080, 960, 540, 1080, '#ffffff', showFocusStars));
    const drawn = rc.paths.filter((p) => p.op === 'stroke' && p.state.lineWidth === 2.16 && p.segments[0]!.op === 'moveTo');
    expect(drawn.map((p) => polylines(p.segments))).toEqual(crosses.map((c) => c.map((line) => line.map((pt) => pt.map(r6)))));
    for (const p of drawn) expect(p.state.strokeStyle).toBe('#ffffff');
  });
});

describe('drawFocusStars', () => {
  it('fills a bgc disc then 24 fg sectors of 7.5° from angle 0 at each corner centre', () => {
    const { rc } = record((s) => drawFocusStars(s, 1920, 1080, 1080, '#ffffff', '#123456'));
    const fills = rc.paths.filter((p) => p.op === 'fill');
    expect(fills).toHaveLength(4 * 25);
    const deg = Math.PI / 180;
    corners1080.forEach(([x, y], star) => {
      const [disc, ...sectors] = fills.slice(star * 25, star * 25 + 25);
      expect(disc!.state.fillStyle).toBe('#123456');
      expect(disc!.segments.map((s) => s.op)).toEqual(['arc']);
      expect(disc!.segments[0]!.args.slice(0, 5).map(r6)).toEqual([x, y, 108, 0, r6(full)]);
      sectors.forEach((sector, i) => {
        expect(sector.state.fillStyle).toBe('#ffffff');
        expect(sector.segments.map((s) => s.op)).toEqual(['moveTo', 'arc', 'closePath']);
        expect(sector.segments[0]!.args.map(r6)).toEqual([x, y]);
        expect(sector.segments[1]!.args.slice(0, 5).map(r6)).toEqual([x, y, 108, r6(15 * i * deg), r6((15 * i + 7.5) * deg)]);
      });
    });
  });
});
