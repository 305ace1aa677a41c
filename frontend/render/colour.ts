// Colour texts: the seven-character form, its alpha variants and the EBU colours.

export const ebuColours = [
  '#ffffff', '#ffff00', '#00ffff', '#00ff00', '#ff00ff', '#ff0000', '#0000ff', '#000000',
] as const;

export function hexToRgba(colour: string, alpha: number): string {
  const n = parseInt(colour.slice(1, 7), 16);
  const value = Number.isNaN(n) ? 0 : n;
  return `rgba(${(value >> 16) & 255}, ${(value >> 8) & 255}, ${value & 255}, ${alpha})`;
}

/**
 * A colour text in the seven-character form, from "#rrggbb" or "#rgb" in
 * either case; anything else (empty, a colour name, a number) gives the
 * fallback, so a hand-edited colour can never leave a fill unchanged.
 */
export function colourOr(value: unknown, fallback: string): string {
  if (typeof value !== 'string') return fallback;
  const v = value.trim().toLowerCase();
  if (/^#[0-9a-f]{6}$/.test(v)) return v;
  if (/^#[0-9a-f]{3}$/.test(v)) return `#${v[1]}${v[1]}${v[2]}${v[2]}${v[3]}${v[3]}`;
  return fallback;
}
