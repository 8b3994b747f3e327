// Writes a published page's service worker: web/page/sw.js with the page's files and a hash of them stamped in.
//
//   node web/build/stamp_worker.mjs FOLDER    FOLDER holds the built page (build/web); writes FOLDER/sw.js
import { createHash } from "node:crypto";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

// Everything the page needs to play, all of it kept for offline play; the
// worker itself is the one more file to publish.
export const PAGE_FILES = [
  "index.html",
  "manifest.webmanifest",
  "favicon.png",
  "icon-192.png",
  "icon-512.png",
  "noughts.js",
  "noughts.wasm",
  "noughts.data",
];

const TEMPLATE = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "page", "sw.js");

// The worker's own code, then every file's name, length and bytes, so that a
// renamed or moved byte makes a new build too. A worker of new code under an
// old name would refill, or on a failure delete, the cache still in use.
// 16 hex digits keep the cache's name short.
function buildHash(folder, template) {
  const hash = createHash("sha256");
  hash.update(template);
  for (const file of PAGE_FILES) {
    const bytes = readFileSync(path.join(folder, file));
    hash.update(`${file}\0${bytes.length}\0`);
    hash.update(bytes);
  }
  return hash.digest("hex").slice(0, 16);
}

// Returns the build's hash.
export function stampWorker(folder) {
  const missing = PAGE_FILES.filter((file) => !existsSync(path.join(folder, file)));
  if (missing.length > 0) {
    throw new Error(`${folder} lacks ${missing.join(", ")}`);
  }
  const template = readFileSync(TEMPLATE, "utf8");
  const build = buildHash(folder, template);
  for (const mark of ["@BUILD@", "@FILES@"]) {
    if (template.split(mark).length !== 2) {
      throw new Error(`${TEMPLATE}: expected ${mark} once`);
    }
  }
  writeFileSync(path.join(folder, "sw.js"), template.replace("@BUILD@", build).replace("@FILES@", PAGE_FILES.join(" ")));
  return build;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  if (!folder || process.argv.length > 3) {
    console.error("usage: node web/build/stamp_worker.mjs FOLDER");
    process.exit(2);
  }
  try {
    console.log(`${path.join(folder, "sw.js")}: build ${stampWorker(folder)}`);
  } catch (error) {
    console.error(`stamp_worker: ${error.message}`);
    process.exit(1);
  }
}
