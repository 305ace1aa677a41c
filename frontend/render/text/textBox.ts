import type { Surface } from '../surface';
import type { Bbox } from '../card';

export function drawTextBox(_s: Surface, _lines: readonly string[], _cx: number, _cy: number, _font: string, _lineHeight: number, _fg: string, _bgc: string, _M: number): Bbox {
  return [0, 0, 0, 0];
}
