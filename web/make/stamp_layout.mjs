// Stamps the game's screen size into a published page's copied files: each @NAME@ in them becomes the constant NAME of the game's presentation header.
//
//   node web/make/stamp_layout.mjs FOLDER    FOLDER holds the built page (build/web)
//
// The page sizes its canvas (index.html) and its stage (page.css) before the
// game runs, so it needs the size before the game can tell it; stamping it
// keeps the header its one home.
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { layoutConstant } from "./game_header.mjs";
import { PUBLISHED } from "./published.mjs";

const MARK = /@([A-Z][A-Z0-9_]*)@/g;
const TEXT = /\.(html|css|js)$/;

// Returns the names stamped into each file that had any.
export function stampLayout(folder) {
  const stamped = {};
  for (const { name } of PUBLISHED.filter((file) => file.from === "copied" && TEXT.test(file.name))) {
    const where = path.join(folder, name);
    const text = readFileSync(where, "utf8");
    const names = [...text.matchAll(MARK)].map(([, constant]) => constant);
    if (names.length === 0) {
      continue;
    }
    writeFileSync(where, text.replace(MARK, (_, constant) => String(layoutConstant(constant))));
    stamped[name] = names;
  }
  return stamped;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  if (args.length !== 1) {
    console.error("usage: node web/make/stamp_layout.mjs FOLDER");
    process.exit(2);
  }
  for (const [name, names] of Object.entries(stampLayout(args[0]))) {
    console.log(`${name}: ${names.join(" ")}`);
  }
}
