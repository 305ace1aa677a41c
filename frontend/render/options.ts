import type { Hitbox } from './card';

/** What the preview passes to renderCard; exports, maps and NDI pass an empty record. */
export interface RenderOptions {
  hitboxes?: Hitbox[];
  showSelection?: boolean;
  selectedId?: number;
  /**
   * True when a clip the caller has set may have an edge off the pixel grid,
   * covering some pixels only in part. Platforms round such pixels
   * differently for different kinds of fill, so the LED map then draws its
   * panels one by one, as it always did.
   */
  clipCutsPixels?: boolean;
  /**
   * True when the caller has clipped to the card, (0, 0)–(width, height) of
   * the current space, so nothing drawn past its edge shows.
   */
  clippedToCard?: boolean;
  /** Short id of the sender the picture is drawn for, carried by the frame code (0 or absent: none). */
  frameCodeSender?: number;
}
