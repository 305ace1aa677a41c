import type { Surface } from '../surface';

export function drawSafeAreas(_s: Surface, _W: number, _H: number, _M: number, _fg: string, _accent: string): void {}
