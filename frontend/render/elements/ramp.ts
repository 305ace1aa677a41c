import type { Surface } from '../surface';
import type { Anchor } from '../card';

export function drawRamp(_s: Surface, _W: number, _H: number, _fg: string, _anchor: Anchor): void {}
