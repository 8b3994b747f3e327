// Packs the game's pictures and sounds into the one file the page fetches: an index of paths and sizes, then the files' bytes.
//
//   node web/pack_assets.mjs OUT [FOLDER...]    run from the repository's top folder; no FOLDER makes an empty pack
//
// The layout: the index's length in bytes (32 bits, little-endian), the index
// as JSON ({"files": [{"path": "images/grid.bmp", "size": 172854}, ...]}),
// then every file's bytes in the index's order. The page unpacks it
// (index.html) and lays the files out under the same paths for the game.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

const [out, ...folders] = process.argv.slice(2);
if (!out) {
  console.error("usage: node web/pack_assets.mjs OUT [FOLDER...]");
  process.exit(2);
}

const files = [];
for (const folder of folders) {
  for (const name of readdirSync(folder).sort()) {
    const file = path.posix.join(folder, name);
    files.push({ path: file, bytes: readFileSync(file) });
  }
}
const index = Buffer.from(JSON.stringify({ files: files.map((f) => ({ path: f.path, size: f.bytes.length })) }));
const length = Buffer.alloc(4);
length.writeUInt32LE(index.length);
writeFileSync(out, Buffer.concat([length, index, ...files.map((f) => f.bytes)]));
