import type { Surface } from '../surface';
import type { Card } from '../card';

/** The three fields an animation reads; a card or an output-derived record serves. */
export type AnimationSpec = Pick<Card, 'animation' | 'animAngle' | 'duration'>;

export function drawAnimation(_s: Surface, _spec: AnimationSpec, _W: number, _H: number, _M: number, _t: number, _fg: string, _accent: string): void {}
