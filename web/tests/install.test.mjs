// The page as an installable app: its manifest and icons, offline play from its service worker (in Chromium and Firefox), a new build taking over whole, and a plain-HTTP host where no worker runs.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { KEPT, PUBLISHED } from "../make/published.mjs";
import { stampWorker } from "../make/stamp_worker.mjs";
import { PAGE_FOLDER, chosenEngines, launchBrowser, nextFrames, openPage, servePage, startGame, waitFor } from "./browser.mjs";
import { gap } from "./gaps.mjs";
import { playTwoPlayerWin, waitForScreen } from "./play.mjs";
import { ROOT, openingScreen, picture } from "./pictures.mjs";

// A name that resolves to this machine without being localhost, so the
// browser treats the page as any plain-HTTP host on the network.
const OTHER_HOST = "noughts.test";

let chromium;
const folders = [];
const servers = [];

before(async () => {
  chromium = await launchBrowser("chromium", { args: [`--host-resolver-rules=MAP ${OTHER_HOST} 127.0.0.1`] });
});

after(async () => {
  await chromium?.close();
  for (const server of servers) server.close();
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

// A copy of the built page to change as a new build would, served on a port
// of its own, with every path the host is asked for recorded.
async function servedCopy() {
  const folder = mkdtempSync(path.join(os.tmpdir(), "noughts-page-"));
  folders.push(folder);
  cpSync(PAGE_FOLDER, folder, { recursive: true });
  const server = await servePage(folder);
  servers.push(server);
  const asked = [];
  server.on("request", (request) => asked.push(request.url));
  return { folder, server, asked };
}

const hex = (rgb) => `#${[...rgb].map((v) => v.toString(16).padStart(2, "0")).join("")}`;

function cssHex(color) {
  const parts = color.match(/^rgb\((\d+), (\d+), (\d+)\)$/);
  assert.ok(parts, `not an opaque rgb() colour: ${color}`);
  return hex(parts.slice(1).map(Number));
}

// The caches this page's origin holds, and whether a worker controls the page.
const workerState = (game) =>
  game.evaluate(`caches.keys().then((names) => ({ names, controlled: !!navigator.serviceWorker.controller }))`);

async function waitForBuild(game, url, build, what) {
  const wanted = [`noughts ${url} ${build}`];
  let last;
  try {
    return await waitFor(async () => {
      last = await workerState(game);
      return (last.controlled && last.names.join() === wanted.join()) || undefined;
    }, { timeout: 15000, what });
  } catch (error) {
    throw new Error(`${error.message}: wanted the caches ${JSON.stringify(wanted)}, controlled; got ${JSON.stringify(last)}`);
  }
}

// After one visit, a reload with the host gone still plays a whole game from
// the page's worker. launched is the engine's browser; cutNetwork, where the
// engine's driver has it, cuts the browser's network as well.
async function playsOfflineAfterOneVisit(launched, { cutNetwork } = {}) {
  const { folder, server } = await servedCopy();
  // The copy's worker, stamped again, is the one the build made.
  const build = stampWorker(folder);
  assert.equal(readFileSync(path.join(folder, "sw.js"), "utf8"), readFileSync(path.join(PAGE_FOLDER, "sw.js"), "utf8"));
  const game = await openPage(launched, server.url);
  try {
    await waitForBuild(game, server.url, build, "the worker to keep the page");
    const cached = await game.evaluate(
      `caches.open(${JSON.stringify(`noughts ${server.url} ${build}`)}).then((c) => c.keys()).then((keys) => keys.map((k) => k.url))`);
    assert.deepEqual(cached.map((url) => url.slice(server.url.length)).sort(), [...KEPT].sort(), "the files the worker keeps");
    // Chromium's offline mode leaves out the browser's own look for a new
    // worker (it asked this host for /sw.js through it), so the host goes too.
    if (cutNetwork) {
      await cutNetwork(game, true);
    }
    server.close();
    server.closeAllConnections();
    await game.page.reload({ waitUntil: "load" });
    await startGame(game);
    assert.equal(await playTwoPlayerWin(game, (x, y) => game.click(x, y)), "win_x");
    assert.deepEqual(game.log.errors, []);
  } finally {
    if (cutNetwork) {
      await cutNetwork(game, false);
    }
    await game.close();
  }
}

// The page's word to a waiting worker that it may take over, held inside
// the page until the test lets it go, so the test can look at the caches
// while the new build's worker waits and the open page still runs on the
// old set.
const HOLD_HANDOVER = `(() => {
  const post = ServiceWorker.prototype.postMessage;
  window.heldHandovers = [];
  ServiceWorker.prototype.postMessage = function (...args) {
    heldHandovers.push(() => post.apply(this, args));
  };
  window.releaseHandovers = () => heldHandovers.splice(0).forEach((send) => send());
})()`;

// The made sounds held inside the page, on the visits after the test asks
// for it, until the test lets them go: the page then lacks one of its files
// while a new build's worker is installed, and must not give its word.
const HOLD_SOUNDS = `(() => {
  const Worker = window.Worker;
  const holding = () => sessionStorage.getItem("holdSounds") === "yes";
  window.heldSounds = [];
  window.Worker = class extends Worker {
    addEventListener(type, listener, ...rest) {
      const held = (event) => (holding() ? heldSounds.push(() => listener(event)) : listener(event));
      return super.addEventListener(type, type === "message" ? held : listener, ...rest);
    }
  };
  window.releaseSounds = () => {
    sessionStorage.removeItem("holdSounds");
    heldSounds.splice(0).forEach((hear) => hear());
  };
})()`;

// Which of the page's files each of the origin's caches holds, by cache.
const cachedFiles = (game) =>
  game.evaluate(`caches.keys().then((names) => Promise.all(names.map(async (name) => {
    const cache = await caches.open(name);
    const held = [];
    for (const file of ${JSON.stringify(KEPT)}) {
      if (await cache.match(file)) held.push(file);
    }
    return [name, held];
  }))).then(Object.fromEntries)`);

// A new build, first half uploaded and then whole, served from the same
// host: the half is never installed, the whole one waits until the open
// page has its own files, with the old cache whole meanwhile, then takes
// over behind the page, and the old cache goes.
async function takesANewBuildWhole(launched) {
  const { folder, server, asked } = await servedCopy();
  const first = stampWorker(folder);
  const game = await openPage(launched, server.url, { initScript: `${HOLD_HANDOVER};\n${HOLD_SOUNDS}` });
  const marker = () => game.evaluate(`document.querySelector("meta[name=noughts-build]")?.content ?? null`);
  try {
    await waitForBuild(game, server.url, first, "the first build to be kept");

    // A new build, half uploaded: its pack is not there yet.
    const index = path.join(folder, "index.html");
    writeFileSync(index, readFileSync(index, "utf8").replace("<head>", `<head>\n<meta name="noughts-build" content="second">`));
    // The host's Last-Modified counts whole seconds; a real rebuild comes later than this one.
    const later = new Date(Date.now() + 5000);
    utimesSync(index, later, later);
    const second = stampWorker(folder);
    // The new worker too, or the browser's look for it can get a 304 when
    // both builds were stamped within one second.
    utimesSync(path.join(folder, "sw.js"), later, later);
    assert.notEqual(second, first);
    const pack = path.join(folder, "noughts.data");
    const packBytes = readFileSync(pack);
    rmSync(pack);
    const askedBefore = asked.length;
    await game.page.reload({ waitUntil: "load" });
    await waitFor(() => asked.slice(askedBefore).includes("/noughts.data") || undefined,
      { timeout: 10000, what: "the new worker to ask for the pack" });
    await waitFor(() => game.evaluate(`navigator.serviceWorker.getRegistration().then((r) => !r.installing && !r.waiting)`),
      { timeout: 10000, what: "the new worker's install to fail" });
    assert.deepEqual(await workerState(game), { names: [`noughts ${server.url} ${first}`], controlled: true },
      "after a failed install, only the first build's cache");
    await game.page.reload({ waitUntil: "load" });
    assert.equal(await marker(), null, "a build that failed to install was shown");
    await startGame(game);
    await waitForScreen(game, openingScreen(), "the first build's opening screen");

    // The upload completes: the next visit still shows the first build,
    // and the second's worker waits, its set cached beside the first's,
    // until the page has said it has its own files.
    // The page's sounds are held back meanwhile: the new worker, installed,
    // waits, and the page says nothing until it has them.
    writeFileSync(pack, packBytes);
    await game.evaluate(`sessionStorage.setItem("holdSounds", "yes")`);
    await game.page.reload({ waitUntil: "load" });
    assert.equal(await marker(), null, "the visit that found the new build showed it at once");
    await waitFor(() => game.evaluate(`navigator.serviceWorker.getRegistration().then((r) => !!r.waiting || undefined)`),
      { timeout: 15000, what: "the new worker to be installed and waiting" });
    await nextFrames(game);
    assert.deepEqual(await game.evaluate(`[heldSounds.length, heldHandovers.length]`), [1, 0],
      "the sounds held, and the page's words to the waiting worker meanwhile");
    await game.evaluate("releaseSounds()");
    const [firstCache, secondCache] = [first, second].map((build) => `noughts ${server.url} ${build}`);
    await waitFor(() => game.evaluate(`heldHandovers.length > 0`),
      { timeout: 15000, what: "the page to have its files and a new worker waiting" });
    const waiting = await game.evaluate(`navigator.serviceWorker.getRegistration().then((r) => ({
      waiting: !!r.waiting, active: !!r.active, controlled: navigator.serviceWorker.controller === r.active }))`);
    assert.deepEqual(waiting, { waiting: true, active: true, controlled: true },
      "while the page holds its word back, the new worker waits and the old one serves the page");
    assert.deepEqual(await cachedFiles(game), { [firstCache]: KEPT, [secondCache]: KEPT },
      "while the new worker waits, both builds' sets are whole");
    await game.evaluate("releaseHandovers()");
    await waitForBuild(game, server.url, second, "the second build to take over");
    // Nor does the open page reload itself under a game.
    assert.equal(await marker(), null, "the page changed build under the game");
    const cachedIndex = await game.evaluate(
      `caches.open(${JSON.stringify(`noughts ${server.url} ${second}`)}).then((c) => c.match("index.html")).then((r) => r.text())`);
    assert.match(cachedIndex, /noughts-build/, "the second build's cache holds the first build's index.html");

    await game.page.reload({ waitUntil: "load" });
    assert.equal(await marker(), "second");
    await startGame(game);
    await waitForScreen(game, openingScreen(), "the second build's opening screen");
    assert.deepEqual(game.log.errors, []);
  } finally {
    await game.close();
  }
}

test("the built page is the published files, no more and no fewer", () => {
  assert.deepEqual(readdirSync(PAGE_FOLDER).sort(), PUBLISHED.map((file) => file.name).sort(),
    "the built folder against web/make/published.mjs");
});

// Firefox runs what the table of engine gaps (gaps.mjs) leaves it; WebKit
// has none of these, and Chromium all.
if (chosenEngines().some((each) => each.id === "firefox")) {
  describe("the installable page in Firefox", () => {
    let firefox;
    before(async () => {
      firefox = await launchBrowser("firefox");
    });
    after(async () => {
      await firefox?.close();
    });
    if (!gap("firefox", "offline")) {
      test("after one visit plays a whole game with the host gone", async () => {
        await playsOfflineAfterOneVisit(firefox);
      });
    }
    if (!gap("firefox", "newBuild")) {
      test("takes a new build whole", async () => {
        await takesANewBuildWhole(firefox);
      });
    }
  });
}

describe("the installable page in Chromium", () => {
  test("names the game, our icons and the palette's colours in its manifest, and Chromium finds nothing against installing it", async () => {
    const { folder, server } = await servedCopy();
    const response = await fetch(new URL("manifest.webmanifest", server.url));
    assert.equal(response.headers.get("content-type"), "application/manifest+json");
    const manifest = await response.json();
    assert.equal(manifest.name, "Noughts and Crosses");
    assert.ok(manifest.short_name.length > 0 && manifest.short_name.length <= 12,
      `a short name that fits under a home-screen icon, got ${JSON.stringify(manifest.short_name)}`);
    assert.equal(manifest.display, "standalone");
    assert.equal(new URL(manifest.start_url, response.url).href, server.url);

    for (const side of [192, 512]) {
      const entry = manifest.icons.find((icon) => icon.sizes === `${side}x${side}`);
      assert.ok(entry, `no ${side}x${side} icon in ${JSON.stringify(manifest.icons)}`);
      assert.equal(entry.type, "image/png");
      const served = Buffer.from(await (await fetch(new URL(entry.src, response.url))).arrayBuffer());
      const ours = readFileSync(path.join(ROOT, "packaging", "icons", `${side}x${side}`, "noughts.png"));
      assert.ok(served.equals(ours), `${entry.src} is not packaging/icons/${side}x${side}/noughts.png`);
      assert.deepEqual([served.readUInt32BE(16), served.readUInt32BE(20)], [side, side], `${entry.src}: width and height`);
    }

    // The bar above an installed app takes the panel's deep blue; the splash
    // before the first frame takes the page's own background.
    const panel = hex(picture("title").rgb.subarray(0, 3));
    assert.equal(manifest.theme_color, panel);
    const page = await chromium.browser.newPage();
    try {
      await page.goto(server.url, { waitUntil: "load" });
      const colours = await page.evaluate(() => ({
        meta: document.querySelector("meta[name=theme-color]").content,
        body: getComputedStyle(document.body).backgroundColor,
      }));
      assert.equal(colours.meta, panel);
      assert.equal(manifest.background_color, cssHex(colours.body));

      // Only a page of the browser's own profile can be installed: Chromium
      // answers "in-incognito" for the tests' other contexts.
      // Each check is asked once Chromium has read the manifest
      // (Page.getAppManifest waits for it), as Chromium read it.
      const cdp = await page.createCDPSession();
      const manifestRead = async () => {
        const read = await cdp.send("Page.getAppManifest");
        assert.equal(read.url, new URL("manifest.webmanifest", server.url).href, "the manifest Chromium read");
        assert.deepEqual(read.errors, [], "Chromium's complaints about the manifest");
      };
      await manifestRead();
      assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);
      // The same check sees a page whose icons cannot be had. The page's
      // worker keeps them too, as published files, and the page it controls
      // gets them from its cache: so once the worker holds its set, the
      // icons go from there as from the host. (Without this the check found
      // the icons now and then on a loaded machine, whenever the worker had
      // taken the page over before the reload.)
      await waitFor(() => page.evaluate(() => navigator.serviceWorker.controller !== null),
        { timeout: 15000, what: "the worker to control the page" });
      const icons = ["icon-192.png", "icon-512.png"];
      for (const icon of icons) rmSync(path.join(folder, icon));
      const left = await page.evaluate(async (files) => {
        const names = await caches.keys();
        for (const name of names) {
          const cache = await caches.open(name);
          for (const file of files) await cache.delete(file);
        }
        return names.length;
      }, icons);
      assert.equal(left, 1, "the worker's caches");
      await page.reload({ waitUntil: "load" });
      await manifestRead();
      const errors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors.map((e) => e.errorId);
      assert.ok(errors.includes("no-acceptable-icon"), `without its icons, expected no-acceptable-icon, got ${JSON.stringify(errors)}`);
    } finally {
      await page.close();
    }
  });

  test("after one visit plays a whole game with the network cut and the host gone", async () => {
    await playsOfflineAfterOneVisit(chromium, { cutNetwork: (game, offline) => game.page.setOfflineMode(offline) });
  });

  test("takes a new build whole: its worker caches every file, takes over once the page has its own, and the old cache goes", async () => {
    await takesANewBuildWhole(chromium);
  });

  test("on a plain HTTP host other than this machine plays without a service worker, and says nothing in the console", async () => {
    const { server } = await servedCopy();
    const url = server.url.replace("127.0.0.1", OTHER_HOST);
    const game = await openPage(chromium.browser, url);
    try {
      assert.equal(game.page.url(), url);
      assert.deepEqual(await game.evaluate(`[isSecureContext, "serviceWorker" in navigator]`), [false, false]);
      await startGame(game);
      assert.equal(await playTwoPlayerWin(game, (x, y) => game.click(x, y)), "win_x");
      // The page's own work after a load (its worker's registration) is
      // done by the game's first frame; the frames after the win let any
      // line the win's cue might bring reach the console.
      await nextFrames(game);
      assert.deepEqual(game.log.console, []);
      assert.deepEqual(game.log.errors, []);
      assert.deepEqual(game.log.failedRequests, []);
      assert.deepEqual(game.log.badResponses, []);
    } finally {
      await game.close();
    }
  });
});
