// The page in three browser engines (Chromium over CDP, Firefox over WebDriver BiDi, WebKit over WebDriver classic): launching each, loading the page over loopback, real clicks, taps and keys, and reading the page without a user gesture.
import { cpSync, mkdtempSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe } from "node:test";
import puppeteer from "puppeteer-core";

import { serve } from "../tools/serve.mjs";
import { HEIGHT, ROOT, WIDTH } from "./pictures.mjs";
import { gapsOf } from "./gaps.mjs";
import { keyActions, launchWebKit, pressActions } from "./webdriver.mjs";

export const PAGE_FOLDER = path.join(ROOT, "build", "web");

// What each engine is driven with, and what its driver cannot do for the
// tests (from the table in gaps.mjs), by what the tests would need.
export const ENGINES = {
  chromium: {
    id: "chromium",
    name: "Chromium",
    executable: "/usr/bin/chromium",
    lacks: gapsOf("chromium"),
    // Whether the engine writes a console error of its own for an HTTP
    // error answer to the page's requests.
    logsFailedLoads: true,
  },
  firefox: {
    id: "firefox",
    name: "Firefox",
    executable: "/usr/bin/firefox-esr",
    lacks: gapsOf("firefox"),
    logsFailedLoads: false,
  },
  webkit: {
    id: "webkit",
    name: "WebKit",
    lacks: gapsOf("webkit"),
    // Not known: the tests see its console only once the page has loaded.
    logsFailedLoads: null,
  },
};

// All three unless NOUGHTS_ENGINES names some, as in NOUGHTS_ENGINES=firefox,webkit.
export function chosenEngines() {
  const named = (process.env.NOUGHTS_ENGINES ?? "").split(",").map((name) => name.trim()).filter(Boolean);
  for (const name of named) {
    if (!ENGINES[name]) {
      throw new Error(`NOUGHTS_ENGINES: no engine ${name}; there are ${Object.keys(ENGINES).join(", ")}`);
    }
  }
  return (named.length > 0 ? named : Object.keys(ENGINES)).map((name) => ENGINES[name]);
}

const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

async function launchPuppeteer(engine, args) {
  if (engine.id === "firefox") {
    // puppeteer makes the profile, with its settings that keep Firefox off
    // the network, and removes it again. Without a sound device Firefox
    // never starts a Web Audio context; its stand-in device runs them, as
    // headless Chromium's own does.
    const browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: engine.executable,
      headless: true,
      extraPrefsFirefox: { "media.cubeb.force_mock_context": true },
    });
    return { engine, browser, close: () => browser.close() };
  }
  const profile = mkdtempSync(path.join(os.tmpdir(), "noughts-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: engine.executable,
    headless: true,
    args: [...CHROMIUM_FLAGS, ...args],
    userDataDir: profile,
  });
  return {
    engine,
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A browser of the engine (by its id), with a new empty profile that goes
// with it; args are more of Chromium's own switches, for Chromium alone.
export async function launchBrowser(engine = "chromium", { args = [] } = {}) {
  const chosen = ENGINES[engine];
  if (!chosen) {
    throw new Error(`no engine ${engine}`);
  }
  if (args.length > 0 && chosen.id !== "chromium") {
    throw new Error(`switches are Chromium's own, not ${chosen.name}'s: ${args.join(" ")}`);
  }
  if (chosen.id === "webkit") {
    const webkit = await launchWebKit();
    return { engine: chosen, webkit, close: () => webkit.close() };
  }
  return launchPuppeteer(chosen, args);
}

// Every answer of the servers started here, so that a page whose engine
// reports none of its own requests still has them in its log.
const serverWatchers = new Map();

function watchAnswers(server) {
  const origin = new URL(server.url).origin;
  const watchers = new Set();
  serverWatchers.set(origin, watchers);
  server.on("request", (request, response) => {
    response.on("finish", () => {
      for (const watcher of watchers) watcher(response.statusCode, origin + request.url);
    });
  });
  server.on("close", () => serverWatchers.delete(origin));
  return server;
}

export async function servePage(folder = PAGE_FOLDER) {
  return watchAnswers(await serve(folder, 0));
}

// The page served with some of its files replaced (a Buffer) or missing
// (null), from a copy of its folder that goes when the server closes.
export async function servePageWith(changes) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "noughts-page-"));
  cpSync(PAGE_FOLDER, folder, { recursive: true });
  for (const [name, bytes] of Object.entries(changes)) {
    if (bytes === null) {
      unlinkSync(path.join(folder, name));
    } else {
      writeFileSync(path.join(folder, name), bytes);
    }
  }
  const server = await servePage(folder);
  server.on("close", () => rmSync(folder, { recursive: true, force: true }));
  return server;
}

// The page's tests once per chosen engine, each engine a suite of its own
// titled "<title> in <engine>", with a browser of that engine and the page
// served for its tests. body registers the tests; the run it gets has its
// browser and server once they run.
export function forEachEngine(title, body) {
  for (const engine of chosenEngines()) {
    describe(`${title} in ${engine.name}`, () => {
      const run = { engine, browser: null, server: null };
      before(async () => {
        run.server = await servePage();
        run.browser = await launchBrowser(engine.id);
      });
      after(async () => {
        await run.browser?.close();
        run.server?.close();
      });
      body(run);
    });
  }
}

// The one pause of the tests: the interval at which waitFor looks again.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls until check gives something other than undefined, false or null.
export async function waitFor(check, { timeout = 5000, every = 25, what = "the condition" } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value !== undefined && value !== false && value !== null) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    }
    await sleep(every);
  }
}

// The whole canvas as RGBA bytes, read inside the page in one go.
const READ_SCREEN = `(() => {
  const canvas = document.getElementById("screen");
  const data = canvas.getContext("2d").getImageData(0, 0, ${WIDTH}, ${HEIGHT}).data;
  let text = "";
  for (let i = 0; i < data.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  }
  return btoa(text);
})()`;

// An expression's value as JSON text, for drivers that hand values back in
// a form of their own; undefined stays undefined.
const asJson = (expression) =>
  `(async () => { const value = await (${expression}); return value === undefined ? undefined : JSON.stringify(value); })()`;
const fromJson = (text) => (text === undefined || text === null ? undefined : JSON.parse(text));

// The parts of a game that are the same whatever drives the engine, over
// what the driver gives: evaluate, a mouse press at a point of the viewport,
// a touch there, keys, the viewport and closing.
function makeGame(driven) {
  const { evaluate } = driven;
  // A pixel of the game's screen in the page's CSS pixels.
  async function pagePoint(x, y) {
    const box = await evaluate(`(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    })()`);
    return [box.left + ((x + 0.5) * box.width) / WIDTH, box.top + ((y + 0.5) * box.height) / HEIGHT];
  }
  return {
    ...driven,
    status: () => evaluate("({ ...window.noughtsPage })"),
    title: () => evaluate("document.title"),
    async screen() {
      return new Uint8Array(Buffer.from(await evaluate(READ_SCREEN), "base64"));
    },
    // A real mouse click on a pixel of the game's screen, at whatever scale
    // the page shows it.
    async click(x, y, button = "left") {
      if (button !== "left" && driven.engine.lacks.otherButtons) {
        throw new Error(`${driven.engine.name} cannot click with the ${button} button: ${driven.engine.lacks.otherButtons}`);
      }
      await driven.mouseClick(...(await pagePoint(x, y)), button);
    },
    // The same pixel touched by a finger (a tap; on Chromium the page needs
    // a viewport with touch) or by a pen, put down and lifted.
    async touch(x, y, pointer) {
      const reason = driven.engine.lacks[pointer];
      if (reason) {
        throw new Error(`${driven.engine.name} cannot touch with a ${pointer}: ${reason}`);
      }
      await driven.touchAt(...(await pagePoint(x, y)), pointer);
    },
    async clickElement(selector) {
      const box = await evaluate(`(() => {
        const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      })()`);
      await driven.mouseClick(box.x, box.y, "left");
    },
    visible: (selector) =>
      evaluate(`(() => {
        const e = document.querySelector(${JSON.stringify(selector)});
        return !!e && !e.hidden && e.getClientRects().length > 0;
      })()`),
    text: (selector) => evaluate(`document.querySelector(${JSON.stringify(selector)}).textContent`),
  };
}

function newLog() {
  return { console: [], errors: [], failedRequests: [], badResponses: [], responses: [] };
}

function recordAnswer(log, status, url) {
  log.responses.push(`${status} ${url}`);
  if (status >= 400) {
    log.badResponses.push(`${status} ${url}`);
  }
}

// puppeteer-core's own evaluate gives the page a user activation over WebDriver
// BiDi, and it has no documented way to send a BiDi command of one's own, so
// the tests reach into it here, and only here: the browser's BiDi connection
// and the id of a page's top-level browsing context, as puppeteer-core
// 24.43.1 keeps them (the lockfile pins it). tests/driver.test.mjs fails by
// these names when an upgrade moves them.
export const PUPPETEER_INTERNALS = {
  version: "24.43.1",
  bidiConnection(browser) {
    const connection = browser.connection;
    if (typeof connection?.send !== "function") {
      throw new Error(`puppeteer-core's internal browser.connection.send is gone (it was there in ${PUPPETEER_INTERNALS.version}); ` +
        "the tests' reads of the page over WebDriver BiDi need it");
    }
    return connection;
  },
  browsingContextId(page) {
    const id = page.mainFrame()._id;
    if (typeof id !== "string" || id === "") {
      throw new Error(`puppeteer-core's internal page.mainFrame()._id is ${JSON.stringify(id)}, not the browsing context's id ` +
        `(as in ${PUPPETEER_INTERNALS.version}); the tests' reads of the page over WebDriver BiDi need it`);
    }
    return id;
  },
};

// Chromium and Firefox through puppeteer. The tests read the page without a
// user gesture: a read with one would unlock the page's sound by itself, and
// puppeteer's own evaluate gives one over BiDi.
async function openPuppeteerPage(launched, url, { viewport, beforeLoad, initScript }) {
  const { engine, browser } = launched;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const log = newLog();
  page.on("console", (message) => log.console.push({ type: message.type(), text: message.text() }));
  page.on("pageerror", (error) => log.errors.push(String(error)));
  page.on("requestfailed", (request) => log.failedRequests.push(`${request.url()}: ${request.failure()?.errorText}`));
  page.on("response", (response) => recordAnswer(log, response.status(), response.url()));

  let evaluate;
  let cdp = null;
  if (engine.id === "chromium") {
    cdp = await page.target().createCDPSession();
    evaluate = async (expression) => {
      const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", {
        expression,
        returnByValue: true,
        awaitPromise: true,
        userGesture: false,
      });
      if (exceptionDetails) {
        throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
      }
      return result.value;
    };
  } else {
    const connection = PUPPETEER_INTERNALS.bidiConnection(browser);
    const context = PUPPETEER_INTERNALS.browsingContextId(page);
    evaluate = async (expression) => {
      const answer = await connection.send("script.evaluate", {
        expression: asJson(expression),
        target: { context },
        awaitPromise: true,
        resultOwnership: "none",
        userActivation: false,
      });
      const { result } = answer;
      if (result.type === "exception") {
        throw new Error(`in the page: ${result.exceptionDetails.text}`);
      }
      return fromJson(result.result.value);
    };
  }
  if (initScript) {
    await page.evaluateOnNewDocument(initScript);
  }
  if (beforeLoad) {
    await beforeLoad(page);
  }
  await page.goto(url, { waitUntil: "load" });

  return makeGame({
    engine,
    page,
    log,
    evaluate,
    mouseClick: (x, y, button) => page.mouse.click(x, y, { button }),
    async touchAt(x, y, pointer) {
      if (pointer === "finger") {
        await page.touchscreen.tap(x, y);
        return;
      }
      for (const type of ["mousePressed", "mouseReleased"]) {
        await cdp.send("Input.dispatchMouseEvent", {
          type, x, y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1, pointerType: pointer,
        });
      }
    },
    // Over BiDi puppeteer knows the space bar only by its character.
    press: (key) => page.keyboard.press(key === "Space" ? " " : key),
    async setViewport(wanted) {
      await page.setViewport(wanted);
      return null;
    },
    close: () => context.close(),
  });
}

// The tests' record of the console and of uncaught errors, kept inside the
// page for an engine whose driver reports neither.
const CONSOLE_RECORDER = `(() => {
  if (window.testsLog) return;
  const entries = window.testsLog = [];
  for (const type of ["log", "info", "debug", "warn", "error"]) {
    const original = console[type];
    console[type] = function (...args) {
      entries.push({ console: { type, text: args.map(String).join(" ") } });
      return original.apply(this, args);
    };
  }
  addEventListener("error", (event) => entries.push({ error: String(event.error ?? event.message) }));
  addEventListener("unhandledrejection", (event) => entries.push({ error: String(event.reason) }));
})()`;

// WebKit: a browser of its own for each page, one WebDriver session.
async function openWebDriverPage(launched, url, { viewport, beforeLoad, initScript }) {
  const { engine, webkit } = launched;
  if (beforeLoad) {
    throw new Error("beforeLoad is given puppeteer's page, which WebKit has not: WebKit runs over WebDriver classic");
  }
  const session = await webkit.newSession();
  const log = newLog();
  const watchers = serverWatchers.get(new URL(url).origin);
  const watcher = (status, address) => recordAnswer(log, status, address);
  watchers?.add(watcher);

  // Every read also collects what the page's console recorder has seen since
  // the last, so the log is as fresh as the last thing the test asked.
  async function evaluate(expression) {
    const answer = await session.send("POST", "/execute/async", {
      script: `const done = arguments[arguments.length - 1];
        const drain = () => (window.testsLog ? window.testsLog.splice(0) : []);
        ${asJson(expression)}.then(
          (json) => done({ json, entries: drain() }),
          (error) => done({ error: String(error && error.stack ? error.stack : error), entries: drain() }));`,
      args: [],
    });
    for (const entry of answer.entries) {
      if (entry.console) log.console.push(entry.console);
      if (entry.error) log.errors.push(entry.error);
    }
    if (answer.error !== undefined) {
      throw new Error(`in the page: ${answer.error}`);
    }
    return fromJson(answer.json);
  }

  // The window holds the browser's toolbar besides the page, so it is made
  // as much larger as the toolbar takes.
  async function setViewport({ width, height, deviceScaleFactor = 1 }) {
    if (deviceScaleFactor !== 1) {
      return engine.lacks.pixelRatio;
    }
    // The window's new size reaches the page a moment later, as a resize
    // event, and now and then the toolbar settles only after a first resize,
    // so a few rounds are allowed, each until the page has the size asked
    // for or its resizes have stopped for a few frames.
    let inner = null;
    for (let attempt = 0; attempt < 5; attempt += 1) {
      const outer = await session.send("GET", "/window/rect");
      const extra = inner ? [outer.width - inner[0], outer.height - inner[1]] : [0, 0];
      await session.send("POST", "/window/rect", { width: width + extra[0], height: height + extra[1] });
      inner = await evaluate(`new Promise((resolve) => {
        let quiet = 0;
        const look = () => {
          if ((innerWidth === ${width} && innerHeight === ${height}) || quiet >= 10) {
            removeEventListener("resize", resized);
            resolve([innerWidth, innerHeight]);
            return;
          }
          quiet += 1;
          requestAnimationFrame(look);
        };
        const resized = () => { quiet = 0; };
        addEventListener("resize", resized);
        look();
      })`);
      if (inner[0] === width && inner[1] === height) {
        return null;
      }
    }
    return `WebKit's window would not show the page at ${width}x${height}; it shows ${inner[0]}x${inner[1]}`;
  }

  try {
    const refused = await setViewport(viewport);
    if (refused) {
      throw new Error(refused);
    }
    await session.send("POST", "/url", { url });
    await session.send("POST", "/execute/sync", { script: CONSOLE_RECORDER, args: [] });
    if (initScript) {
      await session.send("POST", "/execute/sync", { script: initScript, args: [] });
    }
  } catch (error) {
    watchers?.delete(watcher);
    await session.close().catch(() => {});
    throw error;
  }

  return makeGame({
    engine,
    page: null,
    log,
    evaluate,
    mouseClick: (x, y, button) => session.send("POST", "/actions", { actions: pressActions(Math.floor(x), Math.floor(y), { button }) }),
    touchAt: (x, y, pointer) =>
      session.send("POST", "/actions", { actions: pressActions(Math.floor(x), Math.floor(y), { pointerType: pointer === "finger" ? "touch" : pointer }) }),
    press: (key) => session.send("POST", "/actions", { actions: keyActions(key) }),
    setViewport,
    async close() {
      watchers?.delete(watcher);
      await session.close();
    },
  });
}

// One page of the game in a fresh browser context (on WebKit a fresh
// browser), with all it says recorded. launched is what launchBrowser gave;
// a puppeteer browser alone is taken as Chromium. initScript runs before the
// page's own scripts where the engine can (engine.lacks.scriptBeforePage
// says where not, and that it then runs once the page has loaded).
export async function openPage(launched, url, { viewport = { width: 800, height: 600 }, beforeLoad, initScript } = {}) {
  const given = launched.engine ? launched : { engine: ENGINES.chromium, browser: launched };
  const open = given.engine.id === "webkit" ? openWebDriverPage : openPuppeteerPage;
  return open(given, url, { viewport, beforeLoad, initScript });
}

// Clicks the cover and waits for the game's first present. A failure says
// what the page had come to, which tells a click it never saw (no clickAt)
// from a module that never got ready or a game that never drew.
export async function startGame(game) {
  await game.clickElement("#cover");
  try {
    await waitFor(async () => (await game.status()).firstPresentAt !== null, { what: "the first present" });
  } catch (error) {
    const cover = await game.text("#cover-text");
    throw new Error(`${error.message}; the page then: ${JSON.stringify(await game.status())}, its cover saying "${cover}"`);
  }
}

// Records, from inside the page, every Web Audio context and every sound
// source that starts, stops or ends; meant to be installed before the page's
// own scripts.
export const AUDIO_SPY = `(() => {
  const Original = window.AudioContext;
  const spy = window.audioSpy = { contexts: [], sources: [], Original };
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      spy.contexts.push(this);
    }
  };
  const entries = new WeakMap();
  const start = AudioBufferSourceNode.prototype.start;
  const stop = AudioBufferSourceNode.prototype.stop;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const entry = { duration: this.buffer ? this.buffer.duration : null, startedAt: performance.now(),
                    contextState: this.context.state, stoppedAt: null, endedAt: null };
    spy.sources.push(entry);
    entries.set(this, entry);
    this.addEventListener("ended", () => { entry.endedAt = performance.now(); });
    return start.apply(this, args);
  };
  AudioBufferSourceNode.prototype.stop = function (...args) {
    const entry = entries.get(this);
    if (entry && entry.stoppedAt === null) {
      entry.stoppedAt = performance.now();
    }
    return stop.apply(this, args);
  };
})();`;

// Waits inside the page for the given number of frames to be drawn.
export function nextFrames(game, count = 2) {
  return game.evaluate(`new Promise((resolve) => {
    let left = ${count};
    const step = () => (--left <= 0 ? resolve(null) : requestAnimationFrame(step));
    requestAnimationFrame(step);
  })`);
}

// How many events of each type of these have reached the page's window since
// the first look, counted inside the page from then on.
const COUNT_EVENTS = `(() => {
  if (!window.testsEvents) {
    const counts = window.testsEvents = {};
    for (const type of ["click", "pointerup", "keyup"]) {
      addEventListener(type, () => { counts[type] = (counts[type] ?? 0) + 1; }, true);
    }
  }
  return { ...window.testsEvents };
})()`;

// Does act (presses, clicks or keys), then waits until the page has had all
// of it, the last event of each (a click ends a mouse's press, a pointerup
// any pointer's, a keyup a key) counted by the page, and has drawn two
// frames more. A game
// answers an event within the task that brings it (its wait resumes on a
// promise, at the next microtask), so whatever it makes of the input is on
// its canvas by then: what a test sees next is all the input did.
export async function settled(game, act, { type = "click", count = 1 } = {}) {
  const before = (await game.evaluate(COUNT_EVENTS))[type] ?? 0;
  await act();
  await waitFor(async () => ((await game.evaluate(COUNT_EVENTS))[type] ?? 0) >= before + count,
    { what: `${count} ${type} event(s) to reach the page` });
  await nextFrames(game);
}
