import type { Surface } from '../surface';

export function drawCircles(_s: Surface, _W: number, _H: number, _cx: number, _cy: number, _M: number, _fg: string, _showFocusStars: boolean): void {}
