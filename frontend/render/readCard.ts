// Reads a card record for drawing. Records normally arrive complete and
// well-typed (the project model normalises them), but a hand-edited import is
// not checked, so every field the layers read is taken through its field's
// reading rule here. The result is a fresh record; the caller's card is never
// changed. Its `overlays` holds the caller's own overlay objects, so the
// `_bbox` written while drawing lands on them.
import { anchorKeys, type Anchor, type AnchorKey, type Card, type Overlay } from './card';
import { cardFields, type CardField } from './cardSchema';
import { numeric, readField } from './fields';

// An anchor this many card sizes away draws nothing on the card either way;
// beyond it the element's coordinates could overflow to Infinity, which a
// gradient refuses with an exception.
const maxAnchor = 1000;

function layoutOf(v: unknown): Partial<Record<AnchorKey, Anchor>> {
  const layout: Partial<Record<AnchorKey, Anchor>> = {};
  if (typeof v !== 'object' || v === null) return layout;
  const raw = v as Record<string, unknown>;
  for (const key of anchorKeys) {
    const entry = raw[key] as { x?: unknown; y?: unknown } | null | undefined;
    if (typeof entry !== 'object' || entry === null) continue;
    const x = numeric(entry.x), y = numeric(entry.y);
    if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
    layout[key] = { x: Math.min(maxAnchor, Math.max(-maxAnchor, x)), y: Math.min(maxAnchor, Math.max(-maxAnchor, y)) };
  }
  return layout;
}

function overlaysOf(v: unknown): Overlay[] {
  if (!Array.isArray(v)) return [];
  return v.filter((o): o is Overlay => typeof o === 'object' && o !== null);
}

/** The card as the layers read it: every field present, typed and within bounds. */
export function readCard(card: Partial<Card>): Card {
  const stored = card as Record<CardField, unknown>;
  const read: Record<string, unknown> = {};
  for (const [key, field] of Object.entries(cardFields) as Array<[CardField, (typeof cardFields)[CardField]]>) {
    if (key === 'overlays') read[key] = overlaysOf(stored.overlays);
    else if (key === 'layout') read[key] = layoutOf(stored.layout);
    else if (field.kind !== 'list') read[key] = readField(field, stored[key]);
  }
  return read as unknown as Card;
}
