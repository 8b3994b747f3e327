// Writes a published page's service worker: web/page/sw.js with the page's files and a hash of them stamped in.
//
//   node web/make/stamp_worker.mjs FOLDER    FOLDER holds the built page (build/web); writes FOLDER/sw.js
import { createHash } from "node:crypto";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { KEPT, LATER } from "./published.mjs";

const TEMPLATE = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "page", "sw.js");

// The worker's own code, then every file's name, length and bytes, so that a
// renamed or moved byte makes a new build too. A worker of new code under an
// old name would refill, or on a failure delete, the cache still in use.
// 16 hex digits keep the cache's name short.
function buildHash(folder, template) {
  const hash = createHash("sha256");
  hash.update(template);
  for (const file of [...KEPT, ...LATER]) {
    const bytes = readFileSync(path.join(folder, file));
    hash.update(`${file}\0${bytes.length}\0`);
    hash.update(bytes);
  }
  return hash.digest("hex").slice(0, 16);
}

// Returns the build's hash.
export function stampWorker(folder) {
  const missing = [...KEPT, ...LATER].filter((file) => !existsSync(path.join(folder, file)));
  if (missing.length > 0) {
    throw new Error(`${folder} lacks ${missing.join(", ")}`);
  }
  const template = readFileSync(TEMPLATE, "utf8");
  const build = buildHash(folder, template);
  for (const mark of ["@BUILD@", "@FILES@", "@LATER@"]) {
    if (template.split(mark).length !== 2) {
      throw new Error(`${TEMPLATE}: expected ${mark} once`);
    }
  }
  writeFileSync(path.join(folder, "sw.js"), template.replace("@BUILD@", build).replace("@FILES@", KEPT.join(" ")).replace("@LATER@", LATER.join(" ")));
  return build;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  if (!folder || process.argv.length > 3) {
    console.error("usage: node web/make/stamp_worker.mjs FOLDER");
    process.exit(2);
  }
  try {
    console.log(`${path.join(folder, "sw.js")}: build ${stampWorker(folder)}`);
  } catch (error) {
    console.error(`stamp_worker: ${error.message}`);
    process.exit(1);
  }
}
