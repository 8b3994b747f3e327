// Weighs what a first visit of the game's page and of the floor page fetches, times them from navigation to their first frame and from a click to its present, each run in a fresh headless Chromium, then again with the CPU slowed.
//
//   node web/tools/measure.mjs [--runs N] [GAME_FOLDER FLOOR_FOLDER]
//
// The floor page is the bare floor program built the same way: the same page,
// runtime and flags, with no pictures or sounds; it presents once, and again
// on each click. Run web/tools/measure, which builds both first.
//
// A first visit's weight is every answer the host gave a fresh browser, from
// navigation until the page's worker is active and the clicks are answered:
// the page's own fetches and the worker's alike, each file's body counted
// gzipped at -9 each time it was sent whole, nothing for a 304.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { launchBrowser, servePage, waitFor } from "../tests/browser.mjs";
import { ROOT } from "../tests/pictures.mjs";
import { TWO_PLAYERS, cellPoint } from "../tests/play.mjs";

const args = process.argv.slice(2);
let runs = 9;
if (args[0] === "--runs") {
  runs = Number(args[1]);
  args.splice(0, 2);
}
const [gameFolder, floorFolder] = args.length === 2
  ? args
  : [path.join(ROOT, "build", "web"), path.join(ROOT, "build", "web-obj", "floor")];

// Every file the page could serve, each one's size and gzipped size.
function weigh(folder) {
  return new Map(readdirSync(folder).sort().map((name) => {
    const content = readFileSync(path.join(folder, name));
    return [name, { bytes: content.length, gzipped: gzipSync(content, { level: 9 }).length }];
  }));
}

// The answers a server gives while one visit is timed.
function logAnswers(server) {
  const log = { answers: [] };
  server.on("request", (request, response) => {
    response.on("finish", () => {
      log.answers.push({ name: new URL(request.url, server.url).pathname.slice(1) || "index.html", status: response.statusCode });
    });
  });
  return log;
}

// A visit's answers as the bytes each file took, whole and gzipped, with how
// often it was sent whole and how often only revalidated.
function visitWeight(answers, sizes) {
  const files = new Map();
  for (const { name, status } of answers) {
    const file = files.get(name) ?? { sent: 0, revalidated: 0, bytes: 0, gzipped: 0 };
    if (status === 200) {
      file.sent += 1;
      file.bytes += sizes.get(name)?.bytes ?? 0;
      file.gzipped += sizes.get(name)?.gzipped ?? 0;
    } else if (status === 304) {
      file.revalidated += 1;
    }
    files.set(name, file);
  }
  const sum = (key) => [...files.values()].reduce((total, file) => total + file[key], 0);
  return { files, bytes: sum("bytes"), gzipped: sum("gzipped") };
}

// Where the clicks go, in the game's screen pixels: the two-player button to
// set a game up, then six moves that make no line, each on an idle game. The
// floor shows any click with a present of its own, so it gets the same clicks.
const SETUP_CLICKS = { game: [TWO_PLAYERS], floor: [] };
const MEASURED_CLICKS = [cellPoint(0, 0), cellPoint(1, 1), cellPoint(2, 2), cellPoint(0, 2), cellPoint(2, 0), cellPoint(1, 0)];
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
//
// With a CPU slowdown, as of a slow phone, Chromium runs the page's thread
// that many times slower (CDP's Emulation.setCPUThrottlingRate).
async function timeOnce(entry, name, slowdown = 1) {
  const chromium = await launchBrowser();
  try {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await page.evaluateOnNewDocument(CLICK_SPY);
    const cdp = await page.target().createCDPSession();
    if (slowdown !== 1) {
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
    }
    const url = entry.server.url;
    entry.log.answers = [];
    const evaluate = async (expression) =>
      (await cdp.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true })).result.value;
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
    // The first visit ends once its worker holds the page's files.
    await evaluate("navigator.serviceWorker.ready.then(() => true)");
    await waitFor(() => evaluate("navigator.serviceWorker.getRegistration().then((r) => r?.active?.state === 'activated')"),
      { every: 20, what: "the worker to be active" });
    const sounds = await evaluate("noughtsLoads.sounds.then((made) => ({ makingMs: made.makingMs, madeAt: made.madeAt }), () => null)");
    return { ready: status.readyAt, click: status.firstPresentAt - status.clickAt, lags, sounds, answers: [...entry.log.answers] };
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
const SLOWDOWN = 4;
const slowRuns = Math.max(1, Math.ceil(runs / 3));
for (const entry of Object.values(pages)) {
  entry.sizes = weigh(entry.folder);
  entry.server = await servePage(entry.folder);
  entry.log = logAnswers(entry.server);
  for (const key of ["ready", "click", "total", "lags", "making", "madeAt", "visits", "slowReady", "slowTotal", "slowMaking", "slowMadeAt"]) {
    entry[key] = [];
  }
}
// Taking turns spreads whatever else the machine does over both alike.
for (let run = 0; run < runs; run += 1) {
  for (const [name, entry] of Object.entries(pages)) {
    const { ready, click, lags, sounds, answers } = await timeOnce(entry, name);
    entry.ready.push(ready);
    entry.click.push(click);
    entry.total.push(ready + click);
    entry.lags.push(...lags);
    entry.making.push(sounds?.makingMs ?? NaN);
    entry.madeAt.push(sounds?.madeAt ?? NaN);
    entry.visits.push(visitWeight(answers, entry.sizes));
  }
}
for (let run = 0; run < slowRuns; run += 1) {
  for (const [name, entry] of Object.entries(pages)) {
    const { ready, click, sounds } = await timeOnce(entry, name, SLOWDOWN);
    entry.slowReady.push(ready);
    entry.slowTotal.push(ready + click);
    entry.slowMaking.push(sounds?.makingMs ?? NaN);
    entry.slowMadeAt.push(sounds?.madeAt ?? NaN);
  }
}
for (const entry of Object.values(pages)) {
  entry.server.close();
}

const { game, floor } = pages;
const row = (label, a, b, ratio) => console.log(`${label.padEnd(50)} ${String(a).padStart(10)} ${String(b).padStart(10)} ${ratio.padStart(11)}`);
const ms = (values) => median(values).toFixed(1);
const times = (a, b) => `${(a / b).toFixed(2)}x`;
// Every first visit fetches the same; the first run's stands for all, and a
// run that fetched otherwise is named.
const [gameVisit, floorVisit] = [game.visits[0], floor.visits[0]];
row("", "game", "floor", "game/floor");
row("navigation to first frame, median (ms)", ms(game.total), ms(floor.total), times(median(game.total), median(floor.total)));
row("  navigation to ready for the click (ms)", ms(game.ready), ms(floor.ready), times(median(game.ready), median(floor.ready)));
row("  click to first frame (ms)", ms(game.click), ms(floor.click), times(median(game.click), median(floor.click)));
row("press on an idle program to its present (ms)", ms(game.lags), ms(floor.lags), times(median(game.lags), median(floor.lags)));
row("sounds made in the worker, median (ms)", ms(game.making), "-", "");
row("  navigation to the sounds in the page (ms)", ms(game.madeAt), "-", "");
row(`CPU ${SLOWDOWN}x slower: navigation to first frame (ms)`, ms(game.slowTotal), ms(floor.slowTotal), times(median(game.slowTotal), median(floor.slowTotal)));
row(`  navigation to ready for the click (ms)`, ms(game.slowReady), ms(floor.slowReady), times(median(game.slowReady), median(floor.slowReady)));
row(`  sounds made in the worker (ms)`, ms(game.slowMaking), "-", "");
row(`  navigation to the sounds in the page (ms)`, ms(game.slowMadeAt), "-", "");
row("first visit, fetched (bytes)", gameVisit.bytes, floorVisit.bytes, times(gameVisit.bytes, floorVisit.bytes));
row("first visit, fetched, gzipped (bytes)", gameVisit.gzipped, floorVisit.gzipped, times(gameVisit.gzipped, floorVisit.gzipped));
for (const name of game.sizes.keys()) {
  const [ours, theirs] = [gameVisit.files.get(name), floorVisit.files.get(name)];
  const told = (file) => (file ? `${file.gzipped}${file.revalidated ? ` +${file.revalidated}x304` : ""}` : "not fetched");
  row(`  ${name}, gzipped (bytes${ours?.sent > 1 ? `, sent ${ours.sent} times` : ""})`, told(ours), told(theirs),
    ours?.gzipped && theirs?.gzipped ? times(ours.gzipped, theirs.gzipped) : "");
}
for (const [name, entry] of Object.entries(pages)) {
  const other = entry.visits.map((visit, run) => [run + 1, visit.gzipped]).filter(([, gzipped]) => gzipped !== entry.visits[0].gzipped);
  if (other.length > 0) {
    console.log(`${name}: runs whose first visit fetched another weight (run, gzipped bytes): ${other.map((each) => each.join(" ")).join(", ")}`);
  }
}
console.log(`${runs} fresh browsers each, taking turns, and ${slowRuns} each with the CPU ${SLOWDOWN}x slower; the click comes once the module is ready;`);
console.log(`${MEASURED_CLICKS.length} presses a browser, ${IDLE_MS} ms apart (the game's are moves of a two-player game)`);
console.log(`load average at the end: ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
for (const [name, entry] of Object.entries(pages)) {
  console.log(`first-frame runs (ms), ${name}: ${entry.total.map((v) => v.toFixed(1)).join(" ")}`);
  console.log(`presses to presents (ms), ${name}: ${entry.lags.map((v) => v.toFixed(1)).join(" ")}`);
  console.log(`first-frame runs, CPU ${SLOWDOWN}x slower (ms), ${name}: ${entry.slowTotal.map((v) => v.toFixed(1)).join(" ")}`);
}
