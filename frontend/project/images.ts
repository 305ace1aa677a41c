// Decoding of image overlays' data URLs into drawable pictures.
import type { Overlay, OverlayImage } from '../render/index';

export type ImageDecoder = (dataURL: string) => Promise<OverlayImage>;

/** The browser's decoder: an image element, resolved once its picture is decoded. */
function decodeWithImageElement(dataURL: string): Promise<OverlayImage> {
  if (typeof Image === 'undefined') return Promise.reject(new Error('no image decoder here'));
  const img = new Image();
  img.src = dataURL;
  return img.decode().then(() => img);
}

let decoder: ImageDecoder = decodeWithImageElement;
let decoded = 0;

/** Counts the pictures decoded so far: a drawing keyed on it redraws once a picture has arrived. */
export function pictureVersion(): number {
  return decoded;
}

/** Replaces the decoder (tests in Node inject one); returns the previous decoder. */
export function setImageDecoder(next: ImageDecoder): ImageDecoder {
  const previous = decoder;
  decoder = next;
  return previous;
}

/**
 * Starts decoding every image overlay that has a data URL and stores the
 * picture as its `img` when done. Returns at once; the promise settles when
 * every decode has finished, for callers that want to wait. A picture that
 * fails to decode leaves its overlay without `img` (it stays undrawn). A
 * decode that finishes after the overlay's data URL was replaced is dropped,
 * so a slow old picture never covers a newer one.
 */
export function decodeOverlayImages(overlays: readonly Overlay[] | null | undefined): Promise<void> {
  if (!Array.isArray(overlays)) return Promise.resolve();
  const pending: Array<Promise<void>> = [];
  for (const overlay of overlays) {
    if (!overlay || overlay.type !== 'image' || typeof overlay.dataURL !== 'string' || !overlay.dataURL) continue;
    const url = overlay.dataURL;
    let started: Promise<OverlayImage>;
    try {
      started = decoder(url);
    } catch {
      continue;
    }
    pending.push(started.then(
      (img) => {
        if (overlay.dataURL !== url) return;
        overlay.img = img;
        decoded += 1;
      },
      () => {},
    ));
  }
  return Promise.all(pending).then(() => {});
}

/** Every image overlay of the record without its picture (after a step of history put it back). */
export function overlaysWithoutPicture(state: { overlays?: Overlay[]; project: { outputs: Array<{ screens: Array<{ card?: { overlays?: Overlay[] } }> }> } }): Overlay[] {
  const cards = [state, ...state.project.outputs.flatMap((o) => o.screens.map((s) => s.card ?? {}))];
  return cards.flatMap((card) => (Array.isArray(card.overlays) ? card.overlays : []))
    .filter((o) => o?.type === 'image' && !o.img);
}
