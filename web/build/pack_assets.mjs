// Packs the game's pictures and sounds into the one file the page fetches, in the forms the page travels with: the pictures deflated, the sounds as FLAC.
//
//   node web/build/pack_assets.mjs [--flac PROGRAM] OUT [FOLDER...]    run from the repository's top folder; no FOLDER makes an empty pack
//
// The layout: the index's length in bytes (32 bits, little-endian), the index
// as JSON, then each block's bytes in the index's order:
//
//   {"blocks": [{"size": 9868, "deflated": true, "sounds": false,
//                "files": [{"path": "images/grid.bmp", "size": 172854}, ...]}, ...]}
//
// A block holds its files' bytes one after the other, deflated (zlib's
// format) when the index says so; "size" is what the block takes in the
// pack, each file's "size" what it takes once inflated. The page unpacks it
// (index.html) and lays the files out under the same paths for the game.
//
// The BMP pictures go as they are, deflated together: the game's own BMP
// reader gets the very bytes the desktop reads. The WAV sounds keep their
// names, which the game opens them by, but hold the same samples encoded
// losslessly as FLAC, which the browser's decoder reads as well as WAV and
// which deflate cannot shrink any further.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync, inflateSync } from "node:zlib";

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
// the sounds in one stored block, everything else in one deflated block.
export function writePack(files) {
  const groups = [
    { deflated: true, sounds: false, files: files.filter((f) => !isSound(f.path)) },
    { deflated: false, sounds: true, files: files.filter((f) => isSound(f.path)) },
  ].filter((group) => group.files.length > 0);
  const blocks = groups.map((group) => {
    const joined = Buffer.concat(group.files.map((f) => f.bytes));
    return { ...group, bytes: group.deflated ? deflateSync(joined, { level: 9 }) : joined };
  });
  const index = Buffer.from(JSON.stringify({
    blocks: blocks.map((b) => ({
      size: b.bytes.length,
      deflated: b.deflated,
      sounds: b.sounds,
      files: b.files.map((f) => ({ path: f.path, size: f.bytes.length })),
    })),
  }));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(index.length);
  return Buffer.concat([length, index, ...blocks.map((b) => b.bytes)]);
}

// The files of a pack, inflated, as {path, bytes, sound}; what the page does
// in the browser, for the tests.
export function readPack(pack) {
  const length = pack.readUInt32LE(0);
  const index = JSON.parse(pack.toString("utf8", 4, 4 + length));
  const files = [];
  let at = 4 + length;
  for (const block of index.blocks) {
    const stored = pack.subarray(at, at + block.size);
    at += block.size;
    const bytes = block.deflated ? inflateSync(stored) : stored;
    let offset = 0;
    for (const file of block.files) {
      files.push({ path: file.path, bytes: bytes.subarray(offset, offset + file.size), sound: block.sounds });
      offset += file.size;
    }
  }
  return files;
}

function main(args) {
  let flac = "flac";
  if (args[0] === "--flac") {
    flac = args[1];
    args = args.slice(2);
  }
  const [out, ...folders] = args;
  if (!out || !flac) {
    console.error("usage: node web/build/pack_assets.mjs [--flac PROGRAM] OUT [FOLDER...]");
    process.exit(2);
  }
  const files = [];
  for (const folder of folders) {
    for (const name of readdirSync(folder).sort()) {
      const file = path.posix.join(folder, name);
      files.push({ path: file, bytes: isSound(file) ? encodeFlac(file, flac) : readFileSync(file) });
    }
  }
  writeFileSync(out, writePack(files));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2));
}
