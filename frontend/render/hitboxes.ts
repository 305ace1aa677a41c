// Anchors and hit boxes of the draggable elements.
import type { Anchor, AnchorKey, Bbox, Card, Hitbox } from './card';

/** The card's stored anchor for the key, or the default when it has none. */
export function anchorOf(card: Pick<Card, 'layout'>, key: AnchorKey, x: number, y: number): Anchor {
  const stored = card.layout?.[key];
  return stored ? { x: stored.x, y: stored.y } : { x, y };
}

// The hitbox list of the renderCard call in progress. Drawing is single-threaded
// and calls never nest, so one slot is enough; renderCard sets and clears it.
let activeHitboxes: Hitbox[] | undefined;

export function setActiveHitboxes(list: Hitbox[] | undefined): void {
  activeHitboxes = list;
}

export function pushHitbox(key: AnchorKey, bbox: Bbox): void {
  activeHitboxes?.push({ key, bbox });
}
