// The page on phones and tablets in headless Chromium: whole games by taps, the cover's word for the pointer, a stage that takes no gestures of the page's, and its scale in portrait and landscape.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launchBrowser, nextFrames, openPage, servePage, startGame, waitFor } from "./browser.mjs";
import { playOnePlayerGame, playTwoPlayerWin, waitForScreen } from "./play.mjs";
import { HEIGHT, WIDTH, openingScreen } from "./pictures.mjs";

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let server;

before(async () => {
  server = await servePage();
});

// Chromium's emulated pixel ratio lays a page out in CSS pixels and scales
// what it paints: a stage 426.67 CSS pixels wide (4 device pixels a game
// pixel at a ratio of 3) then paints a column of game pixels in a few 3 or
// 5 device pixels wide, which a browser at that ratio of its own does not
// (measured both ways). So each ratio has a browser started at it, and only
// the window's size is emulated.
const browsers = new Map();

function browserAt(ratio) {
  if (!browsers.has(ratio)) {
    browsers.set(ratio, launchBrowser("chromium", { args: [`--force-device-scale-factor=${ratio}`] }));
  }
  return browsers.get(ratio);
}

after(async () => {
  for (const launched of browsers.values()) {
    await (await launched).close();
  }
  server?.close();
});

// A phone's browser says so in its user agent: the browser's own, with a
// phone's system and the word Mobile before its last token.
async function actLikePhone(page) {
  const own = await page.browser().userAgent();
  await page.setUserAgent(own.replace(/\([^)]*\)/, "(Linux; Mobile)").replace(/ (\S+)$/, " Mobile $1"));
}

// The device pixels the browser painted (a screenshot) against the game's
// canvas enlarged by the scale: every game pixel must come out a square of
// scale by scale device pixels of its own colour.
const PAINTED = (shot) => `(async () => {
  const bytes = Uint8Array.from(atob("${shot}"), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
  const board = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
  board.drawImage(bitmap, 0, 0);
  const shown = board.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const canvas = document.getElementById("screen");
  const game = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  const r = canvas.getBoundingClientRect();
  const left = Math.round(r.left * devicePixelRatio);
  const top = Math.round(r.top * devicePixelRatio);
  const scale = Math.round((r.width * devicePixelRatio) / canvas.width);
  let count = 0;
  const first = [];
  for (let y = 0; y < canvas.height * scale; y += 1) {
    for (let x = 0; x < canvas.width * scale; x += 1) {
      const from = (Math.floor(y / scale) * canvas.width + Math.floor(x / scale)) * 4;
      const at = ((top + y) * bitmap.width + left + x) * 4;
      if ([0, 1, 2].some((c) => Math.abs(shown[at + c] - game[from + c]) > 2)) {
        count += 1;
        if (first.length < 3) first.push(\`device (\${left + x},\${top + y}) is \${shown.subarray(at, at + 3)}, game pixel \${game.subarray(from, from + 3)}\`);
      }
    }
  }
  return { count, first };
})()`;

async function openOn({ deviceScaleFactor = 1, ...viewport }) {
  const { browser } = await browserAt(deviceScaleFactor);
  // A ratio of 0 keeps the browser's own.
  return openPage(browser, server.url, {
    viewport: { ...viewport, deviceScaleFactor: 0 },
    beforeLoad: viewport.isMobile ? actLikePhone : undefined,
  });
}

// A phone here is Chromium's emulation of one (a touch screen and a coarse
// pointer above all), which the other engines' drivers lack (the "phone" rows
// of gaps.mjs); taps themselves are played in every engine by the page's own
// table.
describe("the page on a phone in Chromium", () => {
  test("plays a two-player game to a win and a one-player game to its end by taps alone", async () => {
    const game = await openOn(PHONE);
    try {
      assert.match(await game.evaluate("navigator.userAgent"), /Mobile/);
      assert.equal(await game.text("#cover-text"), "Tap to play");
      const tap = (x, y) => game.touch(x, y, "finger");
      // The cover lies over the whole screen: a tap anywhere on it starts.
      await tap(WIDTH / 2, HEIGHT / 2);
      await waitFor(async () => (await game.status()).firstPresentAt !== null, { what: "the first present after the tap" });
      assert.equal(await playTwoPlayerWin(game, tap), "win_x");
      const result = await playOnePlayerGame(game, tap);
      assert.ok(["win_x", "win_o", "win_draw"].includes(result), `a one-player game ended with ${result}`);
      assert.deepEqual(game.log.errors, []);
    } finally {
      await game.close();
    }
  });

  test("takes no text selection on the stage, and leaves its touches to the game", async () => {
    const game = await openOn({ width: 800, height: 600 });
    try {
      // A mouse drag across the cover's title would select it.
      const box = await game.evaluate(`(() => {
        const r = document.querySelector("#cover h1").getBoundingClientRect();
        return { left: r.left, right: r.right, y: r.top + r.height / 2 };
      })()`);
      await game.page.mouse.move(box.left + 1, box.y);
      await game.page.mouse.down();
      await game.page.mouse.move(box.right - 1, box.y, { steps: 5 });
      await game.page.mouse.up();
      assert.equal(await game.evaluate("getSelection().toString()"), "");
      // Headless Chromium carries out no synthesized pinch or pan
      // (Input.synthesizePinchGesture leaves visualViewport.scale at 1 even on
      // a page that zooms), so what decides them is read instead: none of the
      // browser's own touch gestures (double-tap zoom, pinch, pan) on the stage.
      assert.equal(await game.evaluate(`getComputedStyle(document.getElementById("stage")).touchAction`), "none");
    } finally {
      await game.close();
    }
  });

  // Phones and a tablet in CSS pixels at their device pixel ratio, touch
  // first; a desktop with a mouse. The scale is device pixels per game pixel.
  const screens = [
    { name: "a phone in portrait", viewport: PHONE, scale: 3, word: "Tap" },
    { name: "a phone in landscape", viewport: { ...PHONE, width: 844, height: 390, isLandscape: true }, scale: 4, word: "Tap" },
    { name: "a tablet", viewport: { width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true }, scale: 5, word: "Tap" },
    { name: "a desktop", viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 }, scale: 4, word: "Click" },
  ];
  for (const { name, viewport, scale, word } of screens) {
    test(`on ${name} shows the whole stage at scale ${scale}, each game pixel a square of device pixels, and the cover says ${word} to play`, async () => {
      const game = await openOn(viewport);
      try {
        const shown = await game.evaluate(`(() => {
          const r = document.getElementById("stage").getBoundingClientRect();
          const page = document.scrollingElement;
          return {
            width: r.width * devicePixelRatio, height: r.height * devicePixelRatio,
            inView: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
            scrolls: page.scrollWidth > innerWidth || page.scrollHeight > innerHeight,
            zoom: visualViewport.scale,
            window: [innerWidth, innerHeight, devicePixelRatio],
          };
        })()`);
        assert.deepEqual(shown.window, [viewport.width, viewport.height, viewport.deviceScaleFactor ?? 1],
          "the window's size in CSS pixels, and its ratio");
        assert.ok(Math.abs(shown.width - WIDTH * scale) < 0.01 && Math.abs(shown.height - HEIGHT * scale) < 0.01,
          `the stage's size in device pixels: expected ${WIDTH * scale}x${HEIGHT * scale}, got ${shown.width}x${shown.height}`);
        assert.deepEqual({ inView: shown.inView, scrolls: shown.scrolls, zoom: shown.zoom }, { inView: true, scrolls: false, zoom: 1 });
        assert.equal(await game.text("#cover-text"), `${word} to play`);

        await startGame(game);
        await waitForScreen(game, openingScreen(), "the opening screen");
        // The canvas holds it; the frames after it put it on the screen.
        await nextFrames(game);
        const painted = await game.evaluate(PAINTED(await game.page.screenshot({ encoding: "base64" })));
        assert.equal(painted.count, 0, `device pixels off the enlarged canvas: ${painted.first.join("; ")}`);
      } finally {
        await game.close();
      }
    });
  }
});
