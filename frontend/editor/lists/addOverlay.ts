// "+ Text" and "+ Logo": new overlays on the edited card.
import type { Overlay, OverlayImage } from '../../render';
import { takeOverlayId } from '../../project';
import { overlaysOrigin } from './overlays';
import { newLogoOverlay, newTextOverlay } from './rules';
import type { ListsEditor } from './types';

export interface AddOverlayDeps {
  editor: ListsEditor;
  renderOverlayList(): void;
  /** Reads a picked file as a data URL (FileReader when absent). */
  readDataURL?(file: Blob): Promise<string>;
  /** Decodes a data URL into a picture; rejects when it is not one (an image element when absent). */
  decodePicture?(dataURL: string): Promise<OverlayImage>;
}

export function readWithFileReader(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('file not readable'));
    reader.readAsDataURL(file);
  });
}

export async function decodeWithImage(dataURL: string): Promise<OverlayImage> {
  const img = new Image();
  img.src = dataURL;
  await img.decode();
  return img;
}

/** Adds the overlay to the card as one edit, selects it and shows it in the list. */
function add(deps: AddOverlayDeps, card: { overlays: Overlay[] }, overlay: Overlay, label: string): Overlay {
  deps.editor.edit(label, () => {
    card.overlays.push(overlay);
    deps.editor.vars.selectedOverlayId = overlay.id;
  }, { origin: overlaysOrigin });
  deps.renderOverlayList();
  return overlay;
}

export function addTextOverlay(deps: AddOverlayDeps): Overlay {
  const card = deps.editor.editedCard();
  return add(deps, card, newTextOverlay(takeOverlayId(), card.fgColor), 'add text');
}

/**
 * Adds a picked picture to the card that was edited at the moment of the
 * pick, once it has decoded. A file that is not a picture adds nothing.
 */
export async function addLogoOverlay(deps: AddOverlayDeps, file: File): Promise<Overlay | undefined> {
  const card = deps.editor.editedCard();
  const read = deps.readDataURL ?? readWithFileReader;
  const decode = deps.decodePicture ?? decodeWithImage;
  let dataURL: string;
  let img: OverlayImage;
  try {
    dataURL = await read(file);
    img = await decode(dataURL);
  } catch {
    return undefined;
  }
  return add(deps, card, newLogoOverlay(takeOverlayId(), file.name, dataURL, img), 'add logo');
}
