import { describe, expect, it } from 'vitest';
import { safeFileName } from './safeFileName';

describe('safeFileName', () => {
  it.each([
    ['', 'card'],
    [undefined, 'card'],
    ['S/L', 'S_L'],
    ['IMAG L', 'IMAG_L'],
    ['a / b', 'a_b'],
    ['a_/b', 'a__b'],
    ['LED-WALL (main)', 'LED-WALL_main_'],
    ['Écran 2', '_cran_2'],
    ['  lead', '_lead'],
    ['Ünïcödé', '_n_c_d_'],
    ['a\u0000b\nc', 'a_b_c'],
    ['../../etc/passwd', '_etc_passwd'],
    ['MiXeD-case_09', 'MiXeD-case_09'],
    ['😀😀', '_'],
  ])('%j gives %j', (text, name) => {
    expect(safeFileName(text)).toBe(name);
  });

  it('always gives printable ASCII', () => {
    expect(safeFileName('名前 / ☃ \t…')).toMatch(/^[\x20-\x7e]+$/);
  });
});
