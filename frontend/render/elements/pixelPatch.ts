import type { Surface } from '../surface';
import type { Anchor, AnchorKey } from '../card';

export function drawPixelPatch(_s: Surface, _W: number, _H: number, _M: number, _fg: string, _key: AnchorKey, _anchor: Anchor): void {}
