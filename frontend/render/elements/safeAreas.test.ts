import { describe, expect, it } from 'vitest';
import { drawSafeAreas } from './safeAreas';
import { sansStack } from '../fonts';
import { fontParts, r6, record } from './testUtil';

describe('drawSafeAreas', () => {
  it.each([
    {
      W: 1920, H: 1080, width: 1.296, size: 21.6,
      action: { frame: [67.2, 37.8, 1785.6, 1004.4], dash: [21.6, 12.96], label: [80.16, 46.44] },
      title: { frame: [96, 54, 1728, 972], dash: [8.64, 8.64], label: [108.96, 62.64] },
    },
    {
      W: 640, H: 480, width: 1, size: 9.6,
      action: { frame: [22.4, 16.8, 595.2, 446.4], dash: [9.6, 5.76], label: [28.16, 20.64] },
      title: { frame: [32, 24, 576, 432], dash: [3.84, 3.84], label: [37.76, 27.84] },
    },
  ])('$W × $H: dashed frames at exact coordinates, dash reset after each, labels inside', ({ W, H, width, size, action, title }) => {
    const { rc } = record((s) => drawSafeAreas(s, W, H, Math.min(W, H), '#ffffff', '#00e08a'));
    const seq = rc.calls.filter((c) => ['setLineDash', 'strokeRect', 'fillText'].includes(c.op)).map((c) => [c.op, ...c.args]);
    expect(seq).toEqual([
      ['setLineDash', action.dash], ['strokeRect', ...action.frame], ['setLineDash', []], ['fillText', 'ACTION SAFE 93%', ...action.label],
      ['setLineDash', title.dash], ['strokeRect', ...title.frame], ['setLineDash', []], ['fillText', 'TITLE SAFE 90%', ...title.label],
    ]);
    const styled = (op: string) => rc.ops(op).map((c) => c.state);
    const [actionStroke, titleStroke] = styled('strokeRect');
    const [actionText, titleText] = styled('fillText');
    expect([actionStroke!.strokeStyle, r6(actionStroke!.lineWidth), titleStroke!.strokeStyle, r6(titleStroke!.lineWidth)])
      .toEqual(['rgba(255, 255, 255, 0.85)', width, 'rgba(0, 224, 138, 0.9)', width]);
    for (const [state, colour] of [[actionText!, 'rgba(255, 255, 255, 0.85)'], [titleText!, 'rgba(0, 224, 138, 0.9)']] as const) {
      expect(state).toMatchObject({ fillStyle: colour, textAlign: 'left', textBaseline: 'top' });
      expect(fontParts(state.font)).toEqual({ weight: '600', size, family: sansStack });
    }
  });
});
