// The frame code: a strip of large black and white cells that says which frame
// of the loop a picture is, which sender it left from, and a check value, so a
// picture coming back through a switcher, a media server or an LED processor
// can be matched to the frame that was sent. The host reads it with the same
// rules (src/ndi/frame_code.*), so the two must change together.
//
// Cells, left to right, one row of them: a black quiet cell, the start mark
// (three white cells and one black), the payload with each bit as two cells
// (1 = white then black, 0 = black then white), the end mark (one black and
// three white) and a black quiet cell. Every payload run is one or two cells
// long, so the marks' three-cell white runs cannot occur inside it; each bit
// is read by comparing its two cells, whatever the picture's black and white
// levels have become. The row is two cells tall inside a black margin of one
// cell all round.

/** Bits of each payload field, most significant bit first, in this order. */
export const frameCodeFields = { frame: 20, sender: 10, check: 8 } as const;
export const payloadBits = frameCodeFields.frame + frameCodeFields.sender + frameCodeFields.check;
/** Cells of the row: quiet, start mark, payload, end mark, quiet. */
export const frameCodeCells = 1 + 4 + 2 * payloadBits + 4 + 1;
/** Index of the first payload cell. */
export const firstPayloadCell = 5;
/** From the start mark's left edge to the end mark's right edge, in cells. */
export const markSpanCells = frameCodeCells - 2;
/** The box is this many cells tall: margin, two cells of code, margin. */
export const frameCodeRows = 4;

const frameModulo = 2 ** frameCodeFields.frame;
const senderModulo = 2 ** frameCodeFields.sender;

export interface FrameCodeValue {
  /** Frame of the loop, counted modulo 2^20. */
  frame: number;
  /** Short id of the sender, 0 when the picture is not for a sender. */
  sender: number;
}

/** CRC-8 (polynomial x^8 + x^2 + x + 1, initial value 0) over bits, most significant first. */
export function crc8(bits: readonly number[]): number {
  let crc = 0;
  for (const bit of bits) {
    const top = ((crc >> 7) & 1) ^ (bit & 1);
    crc = (crc << 1) & 0xff;
    if (top) crc ^= 0x07;
  }
  return crc;
}

function pushBits(out: number[], value: number, count: number): void {
  for (let i = count - 1; i >= 0; i -= 1) out.push(Math.floor(value / 2 ** i) % 2);
}

/** Frame and sender as payload bits, the check value last. */
export function frameCodeBits(value: FrameCodeValue): number[] {
  const bits: number[] = [];
  pushBits(bits, ((Math.floor(value.frame) % frameModulo) + frameModulo) % frameModulo, frameCodeFields.frame);
  pushBits(bits, ((Math.floor(value.sender) % senderModulo) + senderModulo) % senderModulo, frameCodeFields.sender);
  pushBits(bits, crc8(bits), frameCodeFields.check);
  return bits;
}

function bitsValue(bits: readonly number[]): number {
  return bits.reduce((v, bit) => v * 2 + bit, 0);
}

/** The value of payload bits whose check value holds, else null. */
export function frameCodeOfBits(bits: readonly number[]): FrameCodeValue | null {
  if (bits.length !== payloadBits) return null;
  const data = bits.slice(0, payloadBits - frameCodeFields.check);
  if (crc8(data) !== bitsValue(bits.slice(payloadBits - frameCodeFields.check))) return null;
  return {
    frame: bitsValue(data.slice(0, frameCodeFields.frame)),
    sender: bitsValue(data.slice(frameCodeFields.frame)),
  };
}

/** The row of cells, true for white: the encoder's whole output. */
export function frameCodeCellsOf(value: FrameCodeValue): boolean[] {
  const cells = [false, true, true, true, false];
  for (const bit of frameCodeBits(value)) cells.push(bit === 1, bit !== 1);
  cells.push(false, true, true, true, false);
  return cells;
}

/**
 * Side of one cell in card pixels: whole pixels, so an unscaled picture has
 * crisp cells; the row takes at most 90% of the width and a cell at most 2.5%
 * of the height.
 */
export function frameCodeCell(W: number, H: number): number {
  return Math.max(2, Math.floor(Math.min((0.9 * W) / frameCodeCells, 0.025 * H)));
}

/** Box of the code, [left, top, width, height], centred on the anchor and put on whole pixels. */
export function frameCodeBox(W: number, H: number, anchor: { x: number; y: number }): [number, number, number, number] {
  const c = frameCodeCell(W, H);
  const w = frameCodeCells * c, h = frameCodeRows * c;
  return [Math.round(anchor.x * W - w / 2), Math.round(anchor.y * H - h / 2), w, h];
}

/** Default anchor y: the box's bottom one cell above the card's bottom edge. */
export function frameCodeDefaultY(W: number, H: number): number {
  const c = frameCodeCell(W, H);
  return 1 - ((frameCodeRows / 2 + 1) * c) / H;
}

/**
 * The short id a sender's pictures carry: FNV-1a of its id folded to 10 bits,
 * never 0 (0 marks a picture drawn for no sender).
 */
export function frameCodeSenderId(senderId: string): number {
  let h = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(senderId)) {
    h ^= byte;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  const folded = (h ^ (h >>> 10) ^ (h >>> 20)) & (senderModulo - 1);
  return folded === 0 ? 1 : folded;
}
