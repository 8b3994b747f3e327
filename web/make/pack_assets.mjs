// Packs the game's pictures into the one file the page fetches, deflated together; the sounds are made in the page itself (web/maker/).
//
//   node web/make/pack_assets.mjs OUT [FOLDER...]    run from the repository's top folder; no FOLDER makes an empty pack
//
// The layout: the index's length in bytes (32 bits, little-endian), the index
// as JSON, then each block's bytes in the index's order:
//
//   {"blocks": [{"size": 9868, "deflated": true,
//                "files": [{"path": "images/grid.bmp", "size": 172854}, ...]}]}
//
// A block holds its files' bytes one after the other, deflated (zlib's
// format) when the index says so; "size" is what the block takes in the
// pack, each file's "size" what it takes once inflated. The page's reader
// (web/page/pack.js) unpacks it, and the page lays the files out under the
// same paths for the game.
//
// The BMP pictures go as they are: the game's own BMP reader gets the very
// bytes the desktop reads.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

import { readPack } from "../page/pack.js";

// The pack of the given files ({path, bytes}), in one deflated block.
export function writePack(files) {
  const blocks = files.length === 0 ? [] : [{ deflated: true, files }];
  for (const block of blocks) {
    block.bytes = deflateSync(Buffer.concat(block.files.map((f) => f.bytes)), { level: 9 });
  }
  const index = Buffer.from(JSON.stringify({
    blocks: blocks.map((b) => ({
      size: b.bytes.length,
      deflated: b.deflated,
      files: b.files.map((f) => ({ path: f.path, size: f.bytes.length })),
    })),
  }));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(index.length);
  return Buffer.concat([length, index, ...blocks.map((b) => b.bytes)]);
}

// The pack read back as the page reads it: each file given, under its path,
// with its bytes, and nothing else.
async function checkPack(pack, files) {
  const read = new Map((await readPack(pack)).map((f) => [f.path, f]));
  const wrong = files.filter((f) => !read.has(f.path) || !Buffer.from(read.get(f.path).bytes).equals(f.bytes));
  if (read.size !== files.length || wrong.length > 0) {
    throw new Error(`the page reads ${read.size} files of the ${files.length} packed, ` +
      `wrong: ${wrong.map((f) => f.path).join(", ") || "none"}`);
  }
}

async function main([out, ...folders]) {
  if (!out) {
    console.error("usage: node web/make/pack_assets.mjs OUT [FOLDER...]");
    process.exit(2);
  }
  const files = [];
  for (const folder of folders) {
    for (const name of readdirSync(folder).sort()) {
      const file = path.posix.join(folder, name);
      files.push({ path: file, bytes: readFileSync(file) });
    }
  }
  const pack = writePack(files);
  await checkPack(pack, files);
  writeFileSync(out, pack);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(`pack_assets: ${error.message}`);
    process.exit(1);
  });
}
