import type { Surface } from '../surface';
import type { Card } from '../card';
import type { RenderOptions } from '../options';

export function drawOverlays(_s: Surface, _card: Card, _W: number, _H: number, _options: RenderOptions, _accent: string): void {}
