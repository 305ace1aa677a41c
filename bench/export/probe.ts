// Page-side probes of how much one clip can take in memory: the largest
// ArrayBuffer the engine makes, and whether a Blob of that many bytes can be
// made from it and read back. Sent as source text so both engines run it.
export const memoryProbe = `
async function probeMemory(bufferGiB, blobGiB) {
  const GiB = 2 ** 30;
  const sizes = bufferGiB.map((g) => Math.round(g * GiB));
  const buffers = {};
  for (const n of sizes) {
    try { const b = new ArrayBuffer(n); buffers[n] = b.byteLength === n; } catch (e) { buffers[n] = String(e).slice(0, 80); }
  }
  const blobs = {};
  for (const g of blobGiB) {
    const n = Math.round(g * GiB);
    try {
      let u8 = new Uint8Array(n);
      u8[n - 1] = 7;
      let blob = new Blob([u8]);
      u8 = null;
      const tail = new Uint8Array(await blob.slice(n - 1).arrayBuffer());
      let whole = 'not read';
      try { const ab = await blob.arrayBuffer(); whole = ab.byteLength === n ? 'read back' : 'short ' + ab.byteLength; } catch (e) { whole = String(e).slice(0, 80); }
      blobs[n] = { size: blob.size, tail: tail[0], whole };
      blob = null;
    } catch (e) { blobs[n] = String(e).slice(0, 80); }
  }
  return { buffers, blobs };
}
`;
