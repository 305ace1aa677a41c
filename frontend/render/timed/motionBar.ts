import type { Surface } from '../surface';
import type { Anchor, Card } from '../card';

export function drawMotionBar(_s: Surface, _card: Card, _W: number, _H: number, _M: number, _t: number, _fg: string, _accent: string, _anchor: Anchor): void {}
