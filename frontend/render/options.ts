import type { Hitbox } from './card';

/** What the preview passes to renderCard; exports, maps and NDI pass an empty record. */
export interface RenderOptions {
  hitboxes?: Hitbox[];
  showSelection?: boolean;
  selectedId?: number;
}
