// Headless Chromium on the page: launching it, loading the page over loopback, real clicks, taps and keys, and reading the page without a user gesture.
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

import { serve } from "../serve.mjs";
import { HEIGHT, ROOT, WIDTH } from "./pictures.mjs";

export const PAGE_FOLDER = path.join(ROOT, "build", "web");

const CHROMIUM = "/usr/bin/chromium";
const FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// A browser of its own, with a new empty profile that goes with it; args
// are more of Chromium's switches.
export async function launchBrowser({ args = [] } = {}) {
  const profile = mkdtempSync(path.join(os.tmpdir(), "noughts-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [...FLAGS, ...args],
    userDataDir: profile,
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function servePage(folder = PAGE_FOLDER) {
  return serve(folder, 0);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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

// One page of the game in a fresh browser context, with all it says recorded.
export async function openPage(browser, url, { viewport = { width: 800, height: 600 }, beforeLoad } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const log = { console: [], errors: [], failedRequests: [], badResponses: [], responses: [] };
  page.on("console", (message) => log.console.push({ type: message.type(), text: message.text() }));
  page.on("pageerror", (error) => log.errors.push(String(error)));
  page.on("requestfailed", (request) => log.failedRequests.push(`${request.url()}: ${request.failure()?.errorText}`));
  page.on("response", (response) => {
    log.responses.push(`${response.status()} ${response.url()}`);
    if (response.status() >= 400) {
      log.badResponses.push(`${response.status()} ${response.url()}`);
    }
  });
  // The tests read the page through the protocol without a user gesture: a
  // read with one would unlock the page's sound by itself.
  const cdp = await page.target().createCDPSession();
  async function evaluate(expression) {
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
  }
  // A pixel of the game's screen in the page's CSS pixels.
  async function pagePoint(x, y) {
    const box = await evaluate(`(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    })()`);
    return [box.left + ((x + 0.5) * box.width) / WIDTH, box.top + ((y + 0.5) * box.height) / HEIGHT];
  }
  if (beforeLoad) {
    await beforeLoad(page);
  }
  await page.goto(url, { waitUntil: "load" });

  const game = {
    page,
    log,
    evaluate,
    status: () => evaluate("({ ...window.noughtsPage })"),
    async screen() {
      return new Uint8Array(Buffer.from(await evaluate(READ_SCREEN), "base64"));
    },
    // A real mouse click on a pixel of the game's screen, at whatever scale
    // the page shows it.
    async click(x, y, button = "left") {
      const [left, top] = await pagePoint(x, y);
      await page.mouse.click(left, top, { button });
    },
    // The same pixel touched by a finger (a tap; the page needs a viewport
    // with touch) or by a pen, put down and lifted.
    async touch(x, y, pointer) {
      const [left, top] = await pagePoint(x, y);
      if (pointer === "finger") {
        await page.touchscreen.tap(left, top);
        return;
      }
      for (const type of ["mousePressed", "mouseReleased"]) {
        await cdp.send("Input.dispatchMouseEvent", {
          type, x: left, y: top, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1, pointerType: pointer,
        });
      }
    },
    async clickElement(selector) {
      const box = await evaluate(`(() => {
        const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      })()`);
      await page.mouse.click(box.x, box.y);
    },
    visible: (selector) =>
      evaluate(`(() => {
        const e = document.querySelector(${JSON.stringify(selector)});
        return !!e && !e.hidden && e.getClientRects().length > 0;
      })()`),
    text: (selector) => evaluate(`document.querySelector(${JSON.stringify(selector)}).textContent`),
    async close() {
      await context.close();
    },
  };
  return game;
}

// Clicks the cover and waits for the game's first present.
export async function startGame(game) {
  await game.clickElement("#cover");
  await waitFor(async () => (await game.status()).firstPresentAt !== null, { what: "the first present" });
}

// Records, from inside the page, every Web Audio context and every sound
// source that starts, stops or ends; installed before the page's own scripts.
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
