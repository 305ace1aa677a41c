// CRC-32 as used by ZIP (ISO-HDLC): reflected polynomial 0xEDB88320, initial
// value 0xFFFFFFFF, final complement. It is the hot loop of the archive writer,
// so it works on 16 bytes per step (slicing-by-16): table k maps a byte to its
// CRC contribution k bytes further on. The tables are built once per process.

const POLY = 0xedb88320;
const SLICES = 16;

const TABLE = buildTable();

function buildTable(): Int32Array {
  const t = new Int32Array(256 * SLICES);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? POLY ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  for (let k = 1; k < SLICES; k++) {
    for (let n = 0; n < 256; n++) {
      const prev = t[(k - 1) * 256 + n];
      t[k * 256 + n] = (prev >>> 8) ^ t[prev & 0xff];
    }
  }
  return t;
}

// Whole 32-bit words are read straight from memory, which gives the byte order
// of the CRC only on little-endian machines; others take the byte loop.
const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

/**
 * CRC-32 of `bytes`. Pass the CRC of the preceding bytes as `previous` to
 * continue a running checksum over data that arrives in pieces.
 */
export function crc32(bytes: Uint8Array, previous = 0): number {
  const t = TABLE;
  const n = bytes.length;
  let c = ~previous | 0;
  let i = 0;
  if (LITTLE_ENDIAN) {
    // Step bytewise up to a 4-byte boundary so the data can be viewed as words.
    while (i < n && ((bytes.byteOffset + i) & 3) !== 0) {
      c = (c >>> 8) ^ t[(c ^ bytes[i]) & 0xff];
      i++;
    }
    const blocks = (n - i) >>> 4;
    if (blocks > 0) {
      const w = new Int32Array(bytes.buffer, bytes.byteOffset + i, blocks * 4);
      for (let j = 0; j < w.length; j += 4) {
        const a = c ^ w[j];
        const b = w[j + 1];
        const d = w[j + 2];
        const e = w[j + 3];
        c = t[3840 + (a & 0xff)] ^ t[3584 + ((a >>> 8) & 0xff)] ^ t[3328 + ((a >>> 16) & 0xff)] ^ t[3072 + (a >>> 24)]
          ^ t[2816 + (b & 0xff)] ^ t[2560 + ((b >>> 8) & 0xff)] ^ t[2304 + ((b >>> 16) & 0xff)] ^ t[2048 + (b >>> 24)]
          ^ t[1792 + (d & 0xff)] ^ t[1536 + ((d >>> 8) & 0xff)] ^ t[1280 + ((d >>> 16) & 0xff)] ^ t[1024 + (d >>> 24)]
          ^ t[768 + (e & 0xff)] ^ t[512 + ((e >>> 8) & 0xff)] ^ t[256 + ((e >>> 16) & 0xff)] ^ t[e >>> 24];
      }
      i += blocks * 16;
    }
  }
  for (; i < n; i++) c = (c >>> 8) ^ t[(c ^ bytes[i]) & 0xff];
  return ~c >>> 0;
}
