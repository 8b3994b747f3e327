// The facts of the game that the page, its build and its tests share with it, read from the game's own sources: whole-number constants and the tables of its pictures and sounds.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const HEADER = path.join("src", "presentation.hpp");

// A whole-number constant of the game's own sources ("constexpr int NAME =
// N;"), so that the page and the tests take the game's geometry and timing
// from where the game declares them rather than a copy of their own.
export function gameConstant(file, name) {
  const source = readFileSync(path.join(ROOT, file), "utf8");
  const found = source.match(new RegExp(`constexpr int ${name} = (\\d+);`));
  if (!found) {
    throw new Error(`${file} declares no constexpr int ${name}`);
  }
  return Number(found[1]);
}

// A constant of the game's presentation header: the screen's size and layout.
export const layoutConstant = (name) => gameConstant(HEADER, name);

// The rows of one of the game's tables of files (IMAGE_ASSETS, SOUND_ASSETS)
// in load order, a row a line as the header writes them: the ImageSet or
// SoundSet field, the file's path and the label a failure to load it names.
export function gameFiles(set) {
  const source = readFileSync(path.join(ROOT, HEADER), "utf8");
  const rows = [...source.matchAll(new RegExp(`^ *\\{&${set}::([a-z0-9_]+), "([^"]+)", "([^"]+)"`, "gm"))];
  if (rows.length === 0) {
    throw new Error(`${HEADER} has no rows of ${set} in the form read here`);
  }
  return rows.map(([, field, file, label]) => ({ field, path: file, label }));
}
