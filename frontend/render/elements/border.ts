import type { Surface } from '../surface';

export function drawBorder(_s: Surface, _W: number, _H: number, _cx: number, _cy: number, _M: number, _fg: string): void {}
