// Reads the pack of pictures that web/make/pack_assets.mjs writes: the page's one reader, which the packer and the tests use too.
//
// The pack: the index's length in bytes (32 bits, little-endian), the index
// as JSON, then its blocks, each the bytes of its files one after the other,
// deflated or not. A block whose files do not add up to it is damaged.

// The files of a pack (a Uint8Array), as {path, bytes}.
export async function readPack(pack) {
  const length = new DataView(pack.buffer, pack.byteOffset, pack.byteLength).getUint32(0, true);
  const index = JSON.parse(new TextDecoder().decode(pack.subarray(4, 4 + length)));
  const files = [];
  let at = 4 + length;
  for (const block of index.blocks) {
    const stored = pack.subarray(at, at + block.size);
    at += block.size;
    const bytes = block.deflated ? await inflate(stored) : stored;
    let offset = 0;
    for (const { path, size } of block.files) {
      files.push({ path, bytes: bytes.subarray(offset, offset + size) });
      offset += size;
    }
    if (offset !== bytes.length) {
      throw new Error(`noughts.data: a block of ${bytes.length} bytes holds files of ${offset}`);
    }
  }
  return files;
}

// The bytes go straight into the decompressor and come out in chunks, all
// within the one task: a stream of a Blob or through a Response would take
// turns with the scripts that load meanwhile, and the pictures would come
// late.
async function inflate(bytes) {
  const stream = new DecompressionStream("deflate");
  const writer = stream.writable.getWriter();
  // A damaged block fails the reads below; the writes fail alike, unheard.
  writer.write(bytes).catch(() => {});
  writer.close().catch(() => {});
  const reader = stream.readable.getReader();
  const chunks = [];
  let size = 0;
  try {
    for (let read = await reader.read(); !read.done; read = await reader.read()) {
      chunks.push(read.value);
      size += read.value.length;
    }
  } catch (error) {
    throw new Error(`noughts.data: a deflated block is damaged (${error.message})`);
  }
  const inflated = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    inflated.set(chunk, at);
    at += chunk.length;
  }
  return inflated;
}
