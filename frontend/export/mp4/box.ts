/**
 * A box of the file: a four-character type, optional content bytes and
 * optional ordered children (absent ones are skipped). Only `mdat` uses a
 * fixed size (its data is written after the header) and `largeSize`.
 */
export interface Box {
  type: string;
  content?: Uint8Array;
  children?: ReadonlyArray<Box | null | undefined>;
  size?: number;
  largeSize?: boolean;
}

export function box(type: string, content?: Uint8Array, children?: ReadonlyArray<Box | null | undefined>): Box {
  return { type, content, children };
}

export function headerSize(b: Box): number {
  return b.largeSize ? 16 : 8;
}

/** The size `MemoryWriter.writeBox` produces for the box. */
export function measureBox(b: Box): number {
  if (b.size !== undefined) return b.size;
  let size = headerSize(b) + (b.content?.length ?? 0);
  for (const child of b.children ?? []) if (child) size += measureBox(child);
  return size;
}
