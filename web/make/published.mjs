// The files of the published page: each one's name, where it comes from, and what it is; the build, the worker's stamp and the tests take their lists from here.
//
//   node web/make/published.mjs copied    prints "SOURCE NAME" for each file the build copies as it is
//   node web/make/published.mjs names     prints the name of every published file
import { fileURLToPath } from "node:url";

// from: "copied" files come from the repository's file at source, any @NAME@
// in them then stamped with the game's constant (stamp_layout.mjs); "built"
// ones are the CMake build's (web/make/CMakeLists.txt); the "stamped"
// worker is web/page/sw.js with a hash of all the others (stamp_worker.mjs).
// later: no visit shows the file, only an install of the app, so the worker
// keeps it once asked for it or on a later visit, not with its first set.
export const PUBLISHED = [
  { name: "index.html", from: "copied", source: "web/page/index.html", what: "the page" },
  { name: "page.css", from: "copied", source: "web/page/page.css", what: "the page's style" },
  { name: "page.js", from: "copied", source: "web/page/page.js", what: "the page's start, the module that imports the rest" },
  { name: "loads.js", from: "copied", source: "web/page/loads.js", what: "the loading of the game's module and pack" },
  { name: "pack.js", from: "copied", source: "web/page/pack.js", what: "the pack's reader" },
  { name: "stage.js", from: "copied", source: "web/page/stage.js", what: "the stage's fit to the window" },
  { name: "notices.js", from: "copied", source: "web/page/notices.js", what: "the cover and the end and failure notices" },
  { name: "game.js", from: "copied", source: "web/page/game.js", what: "the game's life, one module per game" },
  { name: "offline.js", from: "copied", source: "web/page/offline.js", what: "the service worker's registration" },
  { name: "manifest.webmanifest", from: "copied", source: "web/page/manifest.webmanifest", what: "the app's name, icons and colours, for installing it" },
  { name: "favicon.png", from: "copied", source: "packaging/icons/64x64/noughts.png", what: "the page's icon" },
  { name: "icon-192.png", from: "copied", source: "packaging/icons/192x192/noughts.png", what: "the installed app's icon", later: true },
  { name: "icon-512.png", from: "copied", source: "packaging/icons/512x512/noughts.png", what: "the installed app's large icon", later: true },
  { name: "noughts.js", from: "built", source: "src/ and web/sdl/", what: "the game's script" },
  { name: "noughts.wasm", from: "built", source: "src/ and web/sdl/", what: "the game's module" },
  { name: "noughts.data", from: "built", source: "images/, by web/make/pack_assets.mjs", what: "the packed pictures" },
  { name: "sound_maker.js", from: "built", source: "web/maker/", what: "the sound maker's worker" },
  { name: "sound_maker.wasm", from: "built", source: "tools/sounds.cpp and web/maker/", what: "the sound maker's module, the asset generator's own sounds" },
  { name: "sw.js", from: "stamped", source: "web/page/sw.js", what: "the service worker, which keeps all the other files for offline play" },
];

// What the worker installs with for offline play: everything but itself
// and the files it keeps later.
export const KEPT = PUBLISHED.filter((file) => file.from !== "stamped" && !file.later).map((file) => file.name);
export const LATER = PUBLISHED.filter((file) => file.later).map((file) => file.name);

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [command, ...rest] = process.argv.slice(2);
  if (!["copied", "names"].includes(command) || rest.length > 0) {
    console.error("usage: node web/make/published.mjs copied | names");
    process.exit(2);
  }
  for (const file of PUBLISHED.filter((each) => command === "names" || each.from === "copied")) {
    console.log(command === "names" ? file.name : `${file.source} ${file.name}`);
  }
}
