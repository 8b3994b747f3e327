// Weighs the game's page and the floor page and times them from navigation to their first frame, each run in a fresh headless Chromium.
//
//   node web/measure.mjs [--runs N] [GAME_FOLDER FLOOR_FOLDER]
//
// The floor page is the bare floor program built the same way: the same page,
// runtime and flags, with no pictures or sounds. Run web/measure, which builds
// both first.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { launchBrowser, servePage, waitFor } from "./tests/browser.mjs";
import { ROOT } from "./tests/pictures.mjs";

const args = process.argv.slice(2);
let runs = 9;
if (args[0] === "--runs") {
  runs = Number(args[1]);
  args.splice(0, 2);
}
const [gameFolder, floorFolder] = args.length === 2
  ? args
  : [path.join(ROOT, "build", "web"), path.join(ROOT, "build", "web-obj", "floor")];

// Every file the page serves; the browser asks for all of them.
function weigh(folder) {
  let bytes = 0;
  let gzipped = 0;
  for (const name of readdirSync(folder)) {
    const content = readFileSync(path.join(folder, name));
    bytes += content.length;
    gzipped += gzipSync(content, { level: 9 }).length;
  }
  return { bytes, gzipped };
}

// One fresh browser: navigation to the page's module being ready, and from
// the click on the cover to the game's first present. The click is made once
// the module is ready, as by a player who clicks at once: the sum of the two
// is the first frame such a player sees, less only the reaction time.
async function timeOnce(url) {
  const chromium = await launchBrowser();
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    const cdp = await page.target().createCDPSession();
    const read = async () =>
      (await cdp.send("Runtime.evaluate", { expression: "({ ...window.noughtsPage })", returnByValue: true })).result.value;
    await page.goto(url, { waitUntil: "domcontentloaded" });
    await waitFor(async () => (await read())?.readyAt != null, { every: 5, what: "the module" });
    const box = await page.$eval("#cover", (cover) => {
      const r = cover.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.click(box.x, box.y);
    const status = await waitFor(async () => {
      const now = await read();
      return now.firstPresentAt !== null ? now : undefined;
    }, { every: 5, what: "the first present" });
    return { ready: status.readyAt, click: status.firstPresentAt - status.clickAt };
  } finally {
    await chromium.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const pages = { game: { folder: gameFolder }, floor: { folder: floorFolder } };
for (const entry of Object.values(pages)) {
  entry.weight = weigh(entry.folder);
  entry.server = await servePage(entry.folder);
  entry.ready = [];
  entry.click = [];
  entry.total = [];
}
// Taking turns spreads whatever else the machine does over both alike.
for (let run = 0; run < runs; run += 1) {
  for (const entry of Object.values(pages)) {
    const { ready, click } = await timeOnce(entry.server.url);
    entry.ready.push(ready);
    entry.click.push(click);
    entry.total.push(ready + click);
  }
}
for (const entry of Object.values(pages)) {
  entry.server.close();
}

const { game, floor } = pages;
const row = (label, a, b, ratio) => console.log(`${label.padEnd(44)} ${String(a).padStart(10)} ${String(b).padStart(10)} ${ratio.padStart(11)}`);
const ms = (values) => median(values).toFixed(1);
const times = (a, b) => `${(a / b).toFixed(2)}x`;
row("", "game", "floor", "game/floor");
row("navigation to first frame, median (ms)", ms(game.total), ms(floor.total), times(median(game.total), median(floor.total)));
row("  navigation to ready for the click (ms)", ms(game.ready), ms(floor.ready), times(median(game.ready), median(floor.ready)));
row("  click to first frame (ms)", ms(game.click), ms(floor.click), times(median(game.click), median(floor.click)));
row("page weight (bytes)", game.weight.bytes, floor.weight.bytes, times(game.weight.bytes, floor.weight.bytes));
row("page weight, gzipped (bytes)", game.weight.gzipped, floor.weight.gzipped, times(game.weight.gzipped, floor.weight.gzipped));
console.log(`${runs} fresh browsers each, taking turns; the click comes once the module is ready`);
console.log(`load average at the end: ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
for (const [name, entry] of Object.entries(pages)) {
  console.log(`first-frame runs (ms), ${name}: ${entry.total.map((v) => v.toFixed(1)).join(" ")}`);
}
