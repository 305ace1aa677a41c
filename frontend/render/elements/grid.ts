import type { Surface } from '../surface';
import type { Card } from '../card';

export function drawGrid(_s: Surface, _card: Card, _W: number, _H: number, _cx: number, _cy: number, _fg: string): void {}
