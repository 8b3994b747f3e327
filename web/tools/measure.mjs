// Weighs the game's page and the floor page, times them from navigation to their first frame and from a click to its present, each run in a fresh headless Chromium.
//
//   node web/tools/measure.mjs [--runs N] [GAME_FOLDER FLOOR_FOLDER]
//
// The floor page is the bare floor program built the same way: the same page,
// runtime and flags, with no pictures or sounds; it presents once, and again
// on each click. Run web/tools/measure, which builds both first.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { launchBrowser, servePage, waitFor } from "../tests/browser.mjs";
import { ROOT } from "../tests/pictures.mjs";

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
  const files = readdirSync(folder).sort().map((name) => {
    const content = readFileSync(path.join(folder, name));
    return { name, bytes: content.length, gzipped: gzipSync(content, { level: 9 }).length };
  });
  const sum = (key) => files.reduce((total, file) => total + file[key], 0);
  return { files, bytes: sum("bytes"), gzipped: sum("gzipped") };
}

// Where the clicks go, in the game's screen pixels: the two-player button to
// set a game up, then six moves that make no line, each on an idle game. The
// floor shows any click with a present of its own, so it gets the same clicks.
const cell = (row, col) => [col * 84 + 36, row * 84 + 36];
const SETUP_CLICKS = { game: [[260, 180]], floor: [] };
const MEASURED_CLICKS = [cell(0, 0), cell(1, 1), cell(2, 2), cell(0, 2), cell(2, 0), cell(1, 0)];
const IDLE_MS = 150;

// Every press and every present, as the page's clock has them: a present is
// the layer's putImageData of a whole frame (web/sdl/sdl_video.cpp).
const CLICK_SPY = `(() => {
  window.measured = { presses: [], presents: [] };
  window.addEventListener("pointerdown", (event) => measured.presses.push(event.timeStamp), true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    measured.presents.push(performance.now());
    return result;
  };
})()`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One fresh browser: navigation to the page's module being ready, and from
// the click on the cover to the game's first present. The click is made once
// the module is ready, as by a player who clicks at once: the sum of the two
// is the first frame such a player sees, less only the reaction time. Then
// clicks on the running program, each from the press's event to the first
// present after it: for the game the present that shows the new mark.
async function timeOnce(url, name) {
  const chromium = await launchBrowser();
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await page.evaluateOnNewDocument(CLICK_SPY);
    const cdp = await page.target().createCDPSession();
    const evaluate = async (expression) =>
      (await cdp.send("Runtime.evaluate", { expression, returnByValue: true })).result.value;
    const read = () => evaluate("({ ...window.noughtsPage })");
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

    const screen = await page.$eval("#screen", (canvas) => {
      const r = canvas.getBoundingClientRect();
      return { left: r.left, top: r.top, scale: r.width / canvas.width };
    });
    const clickAt = async ([x, y]) => {
      const presentsBefore = await evaluate("measured.presents.length");
      await page.mouse.click(screen.left + (x + 0.5) * screen.scale, screen.top + (y + 0.5) * screen.scale);
      return waitFor(async () => {
        const seen = await evaluate("({ press: measured.presses.at(-1), presents: measured.presents })");
        return seen.presents.length > presentsBefore ? seen.presents[presentsBefore] - seen.press : undefined;
      }, { every: 5, what: `the present of a click at ${x}, ${y}` });
    };
    for (const point of SETUP_CLICKS[name]) {
      await sleep(IDLE_MS);
      await clickAt(point);
    }
    const lags = [];
    for (const point of MEASURED_CLICKS) {
      await sleep(IDLE_MS);
      lags.push(await clickAt(point));
    }
    return { ready: status.readyAt, click: status.firstPresentAt - status.clickAt, lags };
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
  entry.lags = [];
}
// Taking turns spreads whatever else the machine does over both alike.
for (let run = 0; run < runs; run += 1) {
  for (const [name, entry] of Object.entries(pages)) {
    const { ready, click, lags } = await timeOnce(entry.server.url, name);
    entry.ready.push(ready);
    entry.click.push(click);
    entry.total.push(ready + click);
    entry.lags.push(...lags);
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
row("press on an idle program to its present (ms)", ms(game.lags), ms(floor.lags), times(median(game.lags), median(floor.lags)));
row("page weight (bytes)", game.weight.bytes, floor.weight.bytes, times(game.weight.bytes, floor.weight.bytes));
row("page weight, gzipped (bytes)", game.weight.gzipped, floor.weight.gzipped, times(game.weight.gzipped, floor.weight.gzipped));
for (const file of game.weight.files) {
  const floorFile = floor.weight.files.find((f) => f.name === file.name);
  row(`  ${file.name}, gzipped (bytes)`, file.gzipped, floorFile?.gzipped ?? "-", floorFile ? times(file.gzipped, floorFile.gzipped) : "");
}
console.log(`${runs} fresh browsers each, taking turns; the click comes once the module is ready;`);
console.log(`${MEASURED_CLICKS.length} presses a browser, ${IDLE_MS} ms apart (the game's are moves of a two-player game)`);
console.log(`load average at the end: ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
for (const [name, entry] of Object.entries(pages)) {
  console.log(`first-frame runs (ms), ${name}: ${entry.total.map((v) => v.toFixed(1)).join(" ")}`);
  console.log(`presses to presents (ms), ${name}: ${entry.lags.map((v) => v.toFixed(1)).join(" ")}`);
}
