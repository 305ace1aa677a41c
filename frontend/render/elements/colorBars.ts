import type { Surface } from '../surface';
import type { Anchor } from '../card';

export function drawColorBars(_s: Surface, _W: number, _H: number, _fg: string, _anchor: Anchor): void {}
