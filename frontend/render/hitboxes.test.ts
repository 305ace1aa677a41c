import { describe, expect, it } from 'vitest';
import { makeCard } from './card';
import { anchorOf } from './hitboxes';

describe('anchorOf', () => {
  it('takes both coordinates from a stored entry and defaults otherwise', () => {
    const card = makeCard({ layout: { counter: { x: 0.25, y: 0.75 } } });
    expect(anchorOf(card, 'counter', 0.5, 0.5)).toEqual({ x: 0.25, y: 0.75 });
    expect(anchorOf(card, 'info', 0.5, 0.915)).toEqual({ x: 0.5, y: 0.915 });
  });
});
