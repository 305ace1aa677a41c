import type { Surface } from '../surface';
import type { Anchor, AnchorKey } from '../card';

export function drawLevelPatches(_s: Surface, _W: number, _H: number, _M: number, _fg: string, _key: AnchorKey, _colours: readonly [string, string, string], _label: string, _anchor: Anchor): void {}
