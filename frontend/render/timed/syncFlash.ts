import type { Surface } from '../surface';
import type { Card } from '../card';

/** The white band on the first frame of every second (gate included). */
export function drawSyncFlash(_s: Surface, _card: Card, _W: number, _H: number, _t: number): void {}
