import type { Surface } from '../surface';
import type { Anchor, Card } from '../card';

export function drawTitle(_s: Surface, _card: Card, _W: number, _H: number, _M: number, _fg: string, _bgc: string, _anchor: Anchor): void {}
