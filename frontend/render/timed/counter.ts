import type { Surface } from '../surface';
import type { Anchor, Card } from '../card';

export function drawCounter(_s: Surface, _card: Card, _W: number, _H: number, _M: number, _t: number, _fg: string, _accent: string, _bgc: string, _anchor: Anchor): void {}

export function drawDial(_s: Surface, _x: number, _y: number, _r: number, _fraction: number, _label: string, _M: number, _fg: string, _accent: string, _bgc: string): void {}
