// Packs the game's pictures and sounds into the one file the page fetches, in the forms the page travels with: the pictures deflated, the sounds as FLAC.
//
//   node web/make/pack_assets.mjs [--flac PROGRAM] OUT [FOLDER...]    run from the repository's top folder; no FOLDER makes an empty pack
//
// The layout: the index's length in bytes (32 bits, little-endian), the index
// as JSON, then each block's bytes in the index's order:
//
//   {"blocks": [{"size": 9868, "deflated": true,
//                "files": [{"path": "images/grid.bmp", "size": 172854}, ...]},
//               {"size": 140410, "deflated": false,
//                "files": [{"path": "sounds/badspot.wav", "size": 7623, "encoding": "flac"}, ...]}]}
//
// A block holds its files' bytes one after the other, deflated (zlib's
// format) when the index says so; "size" is what the block takes in the
// pack, each file's "size" what it takes once inflated. The page's reader
// (web/page/pack.js) unpacks it, and the page lays the files out under the
// same paths for the game.
//
// The BMP pictures go as they are, deflated together: the game's own BMP
// reader gets the very bytes the desktop reads. The WAV sounds keep their
// names, which the game opens them by, but hold the same samples encoded
// losslessly as FLAC, which the browser's decoder reads as well as WAV and
// which deflate cannot shrink any further; their entries say so with
// "encoding": "flac".
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

import { readPack } from "../page/pack.js";

const isSound = (file) => file.endsWith(".wav");

// A WAV file's samples as FLAC. No padding block and no seek table: the page
// never edits the tags and always decodes from the start. The encoder writes
// a file rather than standard output, where it could not go back to fill in
// the samples' MD5 sum.
export function encodeFlac(file, program = "flac") {
  const folder = mkdtempSync(path.join(os.tmpdir(), "noughts-flac-"));
  try {
    const out = path.join(folder, "sound.flac");
    execFileSync(program, ["--best", "--silent", "--no-padding", "--no-seektable", "-o", out, file], { stdio: "inherit" });
    return readFileSync(out);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The pack of the given files ({path, bytes}, in the forms they travel in):
// the sounds, as FLAC, in one stored block, everything else as it is in one
// deflated block.
export function writePack(files) {
  const groups = [
    { deflated: true, encoding: null, files: files.filter((f) => !isSound(f.path)) },
    { deflated: false, encoding: "flac", files: files.filter((f) => isSound(f.path)) },
  ].filter((group) => group.files.length > 0);
  const blocks = groups.map((group) => {
    const joined = Buffer.concat(group.files.map((f) => f.bytes));
    return { ...group, bytes: group.deflated ? deflateSync(joined, { level: 9 }) : joined };
  });
  const index = Buffer.from(JSON.stringify({
    blocks: blocks.map((b) => ({
      size: b.bytes.length,
      deflated: b.deflated,
      files: b.files.map((f) => ({ path: f.path, size: f.bytes.length, ...(b.encoding && { encoding: b.encoding }) })),
    })),
  }));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(index.length);
  return Buffer.concat([length, index, ...blocks.map((b) => b.bytes)]);
}

// The pack read back as the page reads it: each file given, under its path,
// with its bytes and with its encoding said, and nothing else.
async function checkPack(pack, files) {
  const read = new Map((await readPack(pack)).map((f) => [f.path, f]));
  const wrong = files.filter((f) => {
    const back = read.get(f.path);
    return !back || !Buffer.from(back.bytes).equals(f.bytes) || back.encoding !== (isSound(f.path) ? "flac" : null);
  });
  if (read.size !== files.length || wrong.length > 0) {
    throw new Error(`the page reads ${read.size} files of the ${files.length} packed, ` +
      `wrong: ${wrong.map((f) => f.path).join(", ") || "none"}`);
  }
}

async function main(args) {
  let flac = "flac";
  if (args[0] === "--flac") {
    flac = args[1];
    args = args.slice(2);
  }
  const [out, ...folders] = args;
  if (!out || !flac) {
    console.error("usage: node web/make/pack_assets.mjs [--flac PROGRAM] OUT [FOLDER...]");
    process.exit(2);
  }
  const files = [];
  for (const folder of folders) {
    for (const name of readdirSync(folder).sort()) {
      const file = path.posix.join(folder, name);
      files.push({ path: file, bytes: isSound(file) ? encodeFlac(file, flac) : readFileSync(file) });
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
