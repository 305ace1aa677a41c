// Serialisation of records: transient keys never leave memory.

const transientKeys = new Set(['_bbox', 'img']);

/**
 * JSON.stringify replacer that drops the in-memory-only keys (`_bbox`, `img`)
 * at any depth. Every writer of JSON passes it.
 */
export function stripTransient(key: string, value: unknown): unknown {
  return transientKeys.has(key) ? undefined : value;
}

/** Fields a drawing never reads: hit boxes it writes, and pictures' data text (it draws the decoded `img`). */
export const undrawnKeys: ReadonlySet<string> = new Set(['_bbox', 'dataURL']);

/**
 * A text that changes whenever a drawing of `record` could change: the record
 * as JSON without the hit boxes (rewritten by every drawing) and without the
 * pictures' data text (large, and drawn only once decoded); a decoded picture
 * (`img`) stands as `pictureKey(img)`, left out when that is undefined.
 */
export function drawingKey(record: unknown, pictureKey: (img: object) => unknown): string {
  return JSON.stringify(record, (key, value: unknown) => {
    if (undrawnKeys.has(key)) return undefined;
    if (key === 'img') return value && typeof value === 'object' ? pictureKey(value) : undefined;
    return value;
  });
}

/** A deep copy made by serialising through `stripTransient`. */
export function cloneRecord<T>(record: T): T {
  return JSON.parse(JSON.stringify(record, stripTransient)) as T;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Lays every own field of `source` over `target`, as plain data properties.
 * A parsed "__proto__" key is skipped so a crafted file cannot swap a
 * record's prototype.
 */
export function layOver<T extends object>(target: T, source: unknown): T {
  if (!isRecord(source)) return target;
  for (const key of Object.keys(source)) {
    if (key === '__proto__') continue;
    (target as Record<string, unknown>)[key] = source[key];
  }
  return target;
}
