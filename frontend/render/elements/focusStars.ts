import type { Surface } from '../surface';

export function drawFocusStars(_s: Surface, _W: number, _H: number, _M: number, _fg: string, _bgc: string): void {}
