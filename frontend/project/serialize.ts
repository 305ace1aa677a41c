// Serialisation of records: transient keys never leave memory.

const transientKeys = new Set(['_bbox', 'img']);

/**
 * JSON.stringify replacer that drops the in-memory-only keys (`_bbox`, `img`)
 * at any depth. Every writer of JSON passes it.
 */
export function stripTransient(key: string, value: unknown): unknown {
  return transientKeys.has(key) ? undefined : value;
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
