// The game's page in Chromium, Firefox and WebKit: the screens pixel for pixel, clicks and taps, the computer's pause, quitting, the console, sound and a failed start-up.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { writePack } from "../make/pack_assets.mjs";
import { readPack } from "../page/pack.js";
import { AUDIO_SPY, PAGE_FOLDER, forEachEngine, nextFrames, openPage, servePageWith, settled, startGame, waitFor } from "./browser.mjs";
import { ONE_PLAYER, TWO_PLAYERS, cellPoint, playTwoPlayerWin, waitForReply, waitForScreen } from "./play.mjs";
import {
  BUTTON_1P_Y,
  HEIGHT,
  PICTURES,
  ROOT,
  SOUNDS,
  STATUS_Y,
  WIDTH,
  differences,
  gameConstant,
  matches,
  newGameScreen,
  openingScreen,
  picture,
  pictureFile,
  soundFile,
} from "./pictures.mjs";

// The computer's pause as the game declares it (src/rules.cpp): the reply
// comes that long after the cross, measured between the two presents; the
// browser's timer may fire late on a busy machine, and drawing the reply
// takes a moment too.
function thinkingPause() {
  const constant = (name) => gameConstant(path.join("src", "rules.cpp"), name);
  const least = constant("THINK_MIN_MS");
  return { least, most: least + constant("THINK_SPREAD_MS") - 1 };
}
const PAUSE = thinkingPause();
const PAUSE_MIN = PAUSE.least;
const PAUSE_MAX = PAUSE.most + 200;

const CUE_NAMES = SOUNDS.map((sound) => sound.field);

// A 16-bit PCM WAV file of ours, by its SoundSet field: its format and its interleaved samples.
function readWav(name) {
  const bytes = readFileSync(path.join(ROOT, soundFile(name).path));
  const channels = bytes.readUInt16LE(22);
  const rate = bytes.readUInt32LE(24);
  const bits = bytes.readUInt16LE(34);
  let at = 12;
  while (bytes.toString("latin1", at, at + 4) !== "data") {
    at += 8 + bytes.readUInt32LE(at + 4);
  }
  const size = bytes.readUInt32LE(at + 4);
  const samples = new Int16Array(size / 2);
  for (let i = 0; i < samples.length; i += 1) {
    samples[i] = bytes.readInt16LE(at + 8 + i * 2);
  }
  return { channels, rate, bits, frames: size / (channels * (bits / 8)), samples };
}

// The length of each cue in seconds, from its WAV header.
function cueLengths() {
  const lengths = {};
  for (const name of CUE_NAMES) {
    const { frames, rate } = readWav(name);
    lengths[name] = frames / rate;
  }
  return lengths;
}

const CUES = cueLengths();

function cueName(source) {
  const found = Object.entries(CUES).find(([, seconds]) => Math.abs(seconds - source.duration) < 0.005);
  return found ? found[0] : `a sound of ${source.duration} s`;
}

// A part of a test as a subtest of its own, skipped with the reason where
// the engine cannot do what it needs.
async function part(t, name, lacking, body) {
  await t.test(name, { skip: lacking ?? false }, body);
}

forEachEngine("the page", (run) => {
  test("is checked against pictures read just as the browser's own decoder reads them", async () => {
    // The screens below are composed from the tests' own reading of images/;
    // a fault shared with the module's BMP reader would hide here otherwise.
    const game = await openPage(run.browser, run.server.url);
    try {
      for (const { field: name, path: relative } of PICTURES) {
        const file = readFileSync(path.join(ROOT, relative)).toString("base64");
        const decoded = Buffer.from(await game.evaluate(`(async () => {
          const bytes = Uint8Array.from(atob("${file}"), (c) => c.charCodeAt(0));
          const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/bmp" }));
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const context = canvas.getContext("2d");
          context.drawImage(bitmap, 0, 0);
          const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
          let text = "";
          for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
          return btoa(text);
        })()`), "base64");
        const ours = picture(name);
        assert.equal(decoded.length, ours.width * ours.height * 4, `${name}: size`);
        const differing = [];
        for (let i = 0; i < ours.width * ours.height && differing.length < 3; i += 1) {
          const seen = [...decoded.subarray(i * 4, i * 4 + 3)];
          const read = [...ours.rgb.subarray(i * 3, i * 3 + 3)];
          if (seen.join() !== read.join()) differing.push(`pixel ${i}: ${read} read, ${seen} decoded`);
        }
        assert.deepEqual(differing, [], name);
      }
    } finally {
      await game.close();
    }
  });

  test("waits behind its cover for a click, keeps that click from the game, then shows the opening screen", async () => {
    const game = await openPage(run.browser, run.server.url);
    try {
      assert.equal(await game.title(), "Noughts and Crosses");
      assert.equal(await game.visible("#cover"), true);
      await waitFor(async () => (await game.status()).readyAt !== null, { what: "the module to be ready" });
      // The last the page may do before the click: its sounds made.
      await game.evaluate("noughtsLoads.sounds.then(() => true)");
      await nextFrames(game);
      assert.equal((await game.status()).presents, 0, "the game ran before the click");

      // The cover lies over the one-player button: a click passed on to the
      // game would start a game there and then.
      await game.click(...ONE_PLAYER);
      await waitForScreen(game, openingScreen(), "the opening screen");
      assert.equal(await game.visible("#cover"), false);
      // The game takes its input in order: once a click after it has been
      // answered, a click that had reached the game would have shown too.
      const opened = (await game.status()).presents;
      await game.click(...TWO_PLAYERS);
      await waitForScreen(game, newGameScreen(false), "a two-player game after the opening screen");
      assert.equal((await game.status()).presents, opened + 1, "presents for the mode click alone");
    } finally {
      await game.close();
    }
  });

  // Gestures that come one on another, before the page can answer the first
  // (a double click, a key held down, a click and a key): the first starts
  // the game, and the rest start nothing, neither now nor once the module is
  // ready. Made in one go inside the page, so the cover is still up for all.
  const GESTURES = `(() => {
    const cover = document.getElementById("cover");
    const key = (name) => cover.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true }));
    cover.click();
    const first = window.noughtsPage.clickAt;
    const said = document.getElementById("cover-text").textContent;
    cover.click();
    key("Enter");
    key(" ");
    cover.click();
    return { first, said, last: window.noughtsPage.clickAt };
  })()`;
  for (const when of ["while the page loads", "once the module is ready"]) {
    test(`starts one game for many gestures on its cover ${when}`, async () => {
      const game = await openPage(run.browser, run.server.url);
      try {
        if (when !== "while the page loads") {
          await waitFor(async () => (await game.status()).readyAt !== null, { what: "the module to be ready" });
        }
        const gestures = await game.evaluate(GESTURES);
        assert.equal(gestures.said, "Loading\u2026", "the cover's word after the first gesture");
        assert.equal(gestures.last, gestures.first, "the time of the first gesture, as the page keeps it after the rest");
        await waitForScreen(game, openingScreen(), "the opening screen");
        await nextFrames(game);
        const status = await game.status();
        assert.deepEqual([status.state, status.games, status.clickAt], ["running", 1, gestures.first],
          "state, games started and the first gesture's time");
        // The one game answers as a game alone does.
        await game.click(...TWO_PLAYERS);
        await waitForScreen(game, newGameScreen(false), "a two-player game");
        assert.deepEqual(game.log.errors, []);
      } finally {
        await game.close();
      }
    });
  }

  // Every key the cover answers starts the game as a click does, and no
  // other: a key it does not answer, pressed first, leaves it waiting.
  for (const key of ["Enter", "Space"]) {
    test(`starts from the keyboard with ${key} on the cover, and not with another key`, async () => {
      const game = await openPage(run.browser, run.server.url);
      try {
        await waitFor(async () => (await game.status()).readyAt !== null, { what: "the module to be ready" });
        await game.evaluate(`document.getElementById("cover").focus()`);
        assert.equal(await game.evaluate("document.activeElement.id"), "cover");
        await settled(game, () => game.press("x"), { type: "keyup" });
        assert.deepEqual(await game.status().then((s) => [s.clickAt, s.state]), [null, "loading"], "after x on the cover");
        assert.equal(await game.visible("#cover"), true);

        await game.press(key);
        await waitForScreen(game, openingScreen(), `the opening screen after ${key}`);
        assert.equal(await game.visible("#cover"), false);
        assert.equal((await game.status()).games, 1);
      } finally {
        await game.close();
      }
    });
  }

  test("shows the screen at the largest whole-number scale that fits the window, pixels kept square and sharp", async (t) => {
    const game = await openPage(run.browser, run.server.url);
    try {
      await startGame(game);
      // window width, height, device pixel ratio, and the scale in device pixels
      const cases = [
        [800, 600, 1, 2],
        [1000, 700, 1, 2],
        [1300, 1000, 1, 4],
        [659, 900, 1, 2],
        [500, 300, 1, 1],
        [200, 150, 1, 1],
        [800, 600, 2, 5],
        [700, 500, 1.5, 3],
        [700, 500, 2, 4],
      ];
      for (const [width, height, ratio, scale] of cases) {
        const name = `${width}x${height} at ratio ${ratio}: scale ${scale}`;
        await part(t, name, ratio !== 1 ? run.engine.lacks.pixelRatio : undefined, async (t) => {
          const refused = await game.setViewport({ width, height, deviceScaleFactor: ratio });
          if (refused) {
            t.skip(refused);
            return;
          }
          const shown = await waitFor(
            async () => {
              const box = await game.evaluate(`(() => {
                const canvas = document.getElementById("screen");
                const r = canvas.getBoundingClientRect();
                return { width: r.width * devicePixelRatio, height: r.height * devicePixelRatio,
                         inner: [canvas.width, canvas.height], rendering: getComputedStyle(canvas).imageRendering };
              })()`);
              return Math.abs(box.width - WIDTH * scale) < 0.01 ? box : undefined;
            },
            { timeout: 2000, what: `scale ${scale} in a ${width}x${height} window at ratio ${ratio}` },
          );
          assert.ok(Math.abs(shown.height - HEIGHT * scale) < 0.01, `${width}x${height}@${ratio}: height ${shown.height}`);
          assert.deepEqual(shown.inner, [WIDTH, HEIGHT]);
          assert.equal(shown.rendering, "pixelated");
        });
      }
      // The clicks still land on the right pixels at an even scale and at
      // one of 2.5 CSS pixels a game pixel (5 device pixels at a ratio of 2),
      // on a cell's outermost pixel: the last cell's last, the first's first.
      const clicks = [
        [1300, 1000, 1, 4, [239, 239], [2, 2]],
        [800, 600, 2, 5, [0, 0], [0, 0]],
        [800, 600, 2, 5, [239, 239], [2, 2]],
      ];
      for (const [width, height, ratio, scale, point, cell] of clicks) {
        await part(t, `a click on pixel ${point} at ${width}x${height}, ratio ${ratio}`, ratio !== 1 ? run.engine.lacks.pixelRatio : undefined, async () => {
          assert.equal(await game.setViewport({ width, height, deviceScaleFactor: ratio }), null);
          await waitFor(async () => Math.abs((await game.evaluate(`document.getElementById("screen").getBoundingClientRect().width * devicePixelRatio`)) - WIDTH * scale) < 0.01,
            { what: `scale ${scale} in a ${width}x${height} window at ratio ${ratio}` });
          await game.click(...TWO_PLAYERS);
          await waitForScreen(game, newGameScreen(false), "a two-player game");
          await game.click(...point);
          await waitForScreen(game, newGameScreen(false).mark("x", ...cell).status("turn_o"), `a cross in cell ${cell}`);
        });
      }
    } finally {
      await game.close();
    }
  });

  test("plays a one-player game: the reply comes after 1 to 2 s, and a click made meanwhile waits for it", async () => {
    const game = await openPage(run.browser, run.server.url);
    try {
      await startGame(game);
      await game.click(...ONE_PLAYER);
      const fresh = newGameScreen(true);
      await waitForScreen(game, fresh, "a one-player game");

      await game.click(...cellPoint(0, 0));
      const crossed = fresh.clone().mark("x", 0, 0).status("turn_o");
      await waitForScreen(game, crossed, "the cross and the noughts' turn");
      const crossShownAt = (await game.status()).lastPresentAt;

      // Any empty cell may get the first nought.
      const empty = [];
      for (let row = 0; row < 3; row += 1) {
        for (let col = 0; col < 3; col += 1) {
          if (row + col > 0) empty.push([row, col]);
        }
      }
      const replies = empty.map(([row, col]) => ({ cell: [row, col], screen: crossed.clone().mark("o", row, col).status("turn_x") }));
      const reply = await waitFor(
        async () => {
          const rgba = await game.screen();
          if (matches(rgba, crossed)) return undefined;
          const found = replies.find((candidate) => matches(rgba, candidate.screen));
          if (!found) throw new Error("the screen changed during the pause to something other than a reply");
          return found;
        },
        { timeout: 3000, every: 20, what: "the computer's reply" },
      );
      const pause = (await game.status()).lastPresentAt - crossShownAt;
      assert.ok(pause >= PAUSE_MIN && pause <= PAUSE_MAX, `the reply came ${pause.toFixed(1)} ms after the cross`);

      // A second cross beside the first threatens a line, so the computer's
      // next cell is forced: it blocks at the line's third cell.
      const same = (a, b) => a[0] === b[0] && a[1] === b[1];
      const [second, blocked] = [
        [[0, 1], [0, 2]],
        [[1, 0], [2, 0]],
        [[1, 1], [2, 2]],
      ].find(([cell, third]) => !same(cell, reply.cell) && !same(third, reply.cell));
      await game.click(...cellPoint(...second));
      const threatened = reply.screen.clone().mark("x", ...second).status("turn_o");
      await waitForScreen(game, threatened, "the second cross");
      const pauseFrom = (await game.status()).lastPresentAt;

      // During the pause: a click on a cell the computer will leave alone.
      const taken = [[0, 0], reply.cell, second, blocked];
      const queued = empty.find((cell) => !taken.some((t) => same(t, cell)));
      await game.click(...cellPoint(...queued));
      const answered = threatened.clone().mark("o", ...blocked).status("turn_x");
      const thenQueued = answered.clone().mark("x", ...queued).status("turn_o");
      // Polled through the pause: the queued cross must not show before the
      // computer's block, nor ever be lost.
      await waitFor(
        async () => {
          const rgba = await game.screen();
          if (matches(rgba, threatened) || matches(rgba, answered)) return undefined;
          if (matches(rgba, thenQueued)) return true;
          throw new Error("the screen shows neither the pause, nor the reply, nor the queued cross after it");
        },
        { timeout: 3000, every: 20, what: "the block and then the queued cross" },
      );
      const held = (await game.status()).lastPresentAt - pauseFrom;
      assert.ok(held >= PAUSE_MIN && held <= PAUSE_MAX, `the queued click was handled ${held.toFixed(1)} ms into the pause`);
    } finally {
      await game.close();
    }
  });

  // Moves from the crosses' first, each with the mouse button to press; then
  // the result: the status picture, and the cells left bright.
  const results = [
    {
      name: "a diagonal won by the crosses",
      moves: [[0, 0, "left"], [0, 1, "right"], [1, 1, "middle"], [0, 2, "left"], [2, 2, "left"]],
      status: "win_x",
      bright: (row, col) => row === col,
    },
    {
      name: "a draw",
      moves: [[0, 0], [0, 1], [0, 2], [1, 1], [1, 0], [2, 0], [2, 1], [1, 2], [2, 2]],
      status: "win_draw",
      bright: () => false,
    },
  ];
  for (const { name, moves, status, bright } of results) {
    test(`plays a two-player game to ${name}, dimmed as on the desktop; the board then takes no more marks`, async () => {
      const game = await openPage(run.browser, run.server.url);
      try {
        await startGame(game);
        await game.click(...TWO_PLAYERS);
        let expected = newGameScreen(false);
        await waitForScreen(game, expected, "a two-player game");
        for (const [index, [row, col, asked = "left"]] of moves.slice(0, -1).entries()) {
          // Where the engine's driver cannot let go of another button (gaps.mjs), the left one.
          const button = run.engine.lacks.otherButtons ? "left" : asked;
          const mark = index % 2 === 0 ? "x" : "o";
          await game.click(...cellPoint(row, col), button);
          expected = expected.clone().mark(mark, row, col).status(mark === "x" ? "turn_o" : "turn_x");
          await waitForScreen(game, expected, `${mark} at ${row},${col} with the ${button} button`);
        }
        const [lastRow, lastCol] = moves.at(-1);
        await game.click(...cellPoint(lastRow, lastCol));
        const over = expected.clone().mark(moves.length % 2 ? "x" : "o", lastRow, lastCol).status(status);
        over.stripe(BUTTON_1P_Y, STATUS_Y - 1);
        for (let row = 0; row < 3; row += 1) {
          for (let col = 0; col < 3; col += 1) {
            if (!bright(row, col)) over.shade(row, col);
          }
        }
        await waitForScreen(game, over, name);

        const free = [[2, 0], [1, 2]].find(([row, col]) => !moves.some(([r, c]) => r === row && c === col));
        const presents = (await game.status()).presents;
        await settled(game, () => game.click(...cellPoint(...(free ?? [1, 1]))));
        const diff = differences(await game.screen(), over);
        assert.equal(diff.count, 0, `a click after the result changed the screen: ${diff.first.join("; ")}`);
        // Nor did it draw anything: the next click's present is the only one.
        await game.click(...ONE_PLAYER);
        await waitForScreen(game, newGameScreen(true), "a one-player game after the result");
        assert.equal((await game.status()).presents, presents + 1, "presents after a click on the finished board and a mode click");
      } finally {
        await game.close();
      }
    });
  }

  test("after Escape says the game has ended, takes no more input, and plays again from its button", async () => {
    const game = await openPage(run.browser, run.server.url);
    try {
      await startGame(game);
      await game.click(...TWO_PLAYERS);
      const lastFrame = newGameScreen(false).mark("x", 1, 1).status("turn_o");
      await game.click(...cellPoint(1, 1));
      await waitForScreen(game, lastFrame, "the cross");
      await game.press("Escape");
      await waitFor(async () => (await game.status()).state === "ended", { what: "the end of the game" });
      assert.equal(await game.visible("#ended"), true);
      assert.match(await game.text("#ended"), /game has ended/);
      assert.equal(await game.evaluate("document.activeElement.id"), "again");
      const endedAt = await game.status();

      // Clicks on the cells and the buttons, keys: nothing reaches a game.
      const points = [cellPoint(0, 0), cellPoint(2, 2), ONE_PLAYER, TWO_PLAYERS];
      await settled(game, async () => {
        for (const point of points) {
          await game.click(...point);
        }
      }, { count: points.length });
      await settled(game, async () => {
        await game.press("x");
        await game.press("Escape");
      }, { type: "keyup", count: 2 });
      const diff = differences(await game.screen(), lastFrame);
      assert.equal(diff.count, 0, `the last frame changed after the end: ${diff.first.join("; ")}`);
      const now = await game.status();
      assert.equal(now.state, "ended");
      assert.equal(now.presents, endedAt.presents);
      assert.equal(now.games, 1);

      // The page's own button works from the keyboard too.
      await game.press("Tab");
      assert.equal(await game.evaluate("document.activeElement.id"), "again");
      await game.press("Space");
      await waitFor(async () => (await game.status()).games === 2, { what: "a second game" });
      await waitForScreen(game, openingScreen(), "the opening screen of the second game");
      await game.click(...ONE_PLAYER);
      await waitForScreen(game, newGameScreen(true), "a one-player game in the second game");
    } finally {
      await game.close();
    }
  });

  test("lets go of the page when the game quits: the canvas's and keyboard's listeners go, and the sound's context closes", async () => {
    const game = await openPage(run.browser, run.server.url, { initScript: AUDIO_SPY });
    try {
      await startGame(game);
      // Which key presses had their default cancelled by the time they
      // reached the window, and whether the canvas takes a press made on it.
      await game.evaluate(`(() => {
        window.keysCancelled = {};
        window.addEventListener("keydown", (event) => { keysCancelled[event.key] = event.defaultPrevented; });
        window.canvasTakesPress = () => !document.getElementById("screen").dispatchEvent(
          new PointerEvent("pointerdown", { bubbles: true, cancelable: true, clientX: 1, clientY: 1 }));
      })()`);
      // The press lands on the title, where the game does nothing.
      assert.equal(await game.evaluate("canvasTakesPress()"), true, "the game's canvas takes no presses");
      for (const key of ["Tab", "x", "Enter"]) {
        await game.press(key);
      }
      assert.deepEqual(await game.evaluate("keysCancelled"), { Tab: false, x: false, Enter: false });
      assert.equal(await game.evaluate("audioSpy.contexts.map((c) => c.state).join()"), "running");

      await game.press("Escape");
      await waitFor(async () => (await game.status()).state === "ended", { what: "the end of the game" });
      assert.equal(await game.evaluate("canvasTakesPress()"), false, "the ended game's canvas still takes presses");
      await waitFor(async () => (await game.evaluate("audioSpy.contexts.map((c) => c.state).join()")) === "closed",
        { timeout: 2000, what: "the sound's context to close" });
    } finally {
      await game.close();
    }
  });

  test("shows a click on an idle game within a few tens of ms, median over several clicks", async (t) => {
    const game = await openPage(run.browser, run.server.url);
    try {
      await startGame(game);
      await game.evaluate(`(() => {
        window.pressedAt = [];
        window.addEventListener("pointerdown", (event) => pressedAt.push(event.timeStamp), true);
      })()`);
      const lags = [];
      for (let i = 0; i < 9; i += 1) {
        // Left to itself a while, the game waits in SDL_WaitEvent again. The
        // while, counted in the page's frames, varies over 12 frames (200 ms
        // at 60 frames a second), so that a wait that woke only now and then
        // could not keep in step with the clicks and pass by chance.
        await nextFrames(game, 7 + ((i * 5) % 12));
        const before = (await game.status()).presents;
        await game.click(...(i % 2 ? ONE_PLAYER : TWO_PLAYERS));
        const shown = await waitFor(async () => {
          const now = await game.status();
          return now.presents > before ? now : undefined;
        }, { timeout: 2000, every: 5, what: `the present of click ${i + 1}` });
        lags.push(shown.lastPresentAt - (await game.evaluate("pressedAt.at(-1)")));
      }
      lags.sort((a, b) => a - b);
      const median = lags[Math.floor(lags.length / 2)];
      t.diagnostic(`press to present (ms): median ${median.toFixed(1)}, all ${lags.map((l) => l.toFixed(1)).join(" ")}`);
      assert.ok(median < 40, `median ${median.toFixed(1)} ms from press to present; all: ${lags.map((l) => l.toFixed(1)).join(" ")}`);
    } finally {
      await game.close();
    }
  });

  test("plays a finger's tap and a pen's touch as clicks, each once, at the scale shown", async (t) => {
    // At a pixel ratio of 2 where the engine can have one: 2.5 CSS pixels a game pixel.
    const ratio = run.engine.lacks.pixelRatio ? 1 : 2;
    const game = await openPage(run.browser, run.server.url, { viewport: { width: 800, height: 600, deviceScaleFactor: ratio, hasTouch: true } });
    try {
      await startGame(game);
      await game.evaluate(`(() => {
        window.pointersSeen = [];
        window.addEventListener("pointerdown", (event) => pointersSeen.push(event.pointerType), true);
      })()`);
      // Each press: where, the screen it leads to, and the presents it makes,
      // as many as a mouse click's (a move presents the mark, then the next
      // turn). A press taken twice shows on a mode button, as one present
      // more. Each pointer plays them all, from whatever game is on.
      const fresh = newGameScreen(false);
      const crossed = fresh.clone().mark("x", 0, 0).status("turn_o");
      const presses = [
        [TWO_PLAYERS, fresh, 1],
        [cellPoint(0, 0), crossed, 2],
        [cellPoint(2, 1), crossed.clone().mark("o", 2, 1).status("turn_x"), 2],
        [ONE_PLAYER, newGameScreen(true), 1],
      ];
      for (const [pointer, pointerType] of [["finger", "touch"], ["pen", "pen"]]) {
        await part(t, `by a ${pointer}`, run.engine.lacks[pointer], async () => {
          for (const [point, expected, presents] of presses) {
            const before = (await game.status()).presents;
            // Firefox fires no click after a tap whose pointerdown the game cancelled.
            await settled(game, () => game.touch(...point, pointer), { type: "pointerup" });
            await waitForScreen(game, expected, `a ${pointer} at ${point}`);
            assert.equal((await game.status()).presents, before + presents, `presents after a ${pointer} at ${point}`);
          }
          // The page was pressed by that pointer, and not by a mouse standing in for it.
          assert.deepEqual(await game.evaluate("pointersSeen.splice(0)"), presses.map(() => pointerType));
        });
      }
    } finally {
      await game.close();
    }
  });

  test("keeps the console clean through a session, and every file it asks for is there", async (t) => {
    const game = await openPage(run.browser, run.server.url);
    try {
      await startGame(game);
      await game.click(...TWO_PLAYERS);
      await game.click(...cellPoint(0, 0));
      await game.click(...cellPoint(0, 0));
      await game.click(...ONE_PLAYER);
      await game.click(...cellPoint(1, 1));
      // The game takes its clicks in order; the cross shows once all are taken.
      const crossed = newGameScreen(true).mark("x", 1, 1).status("turn_o");
      await waitForScreen(game, crossed, "the one-player game's cross");
      await waitForReply(game, crossed, [[null, null, null], [null, "x", null], [null, null, null]]);
      await game.press("Escape");
      await waitFor(async () => (await game.status()).state === "ended", { what: "the end of the game" });
      await game.clickElement("#again");
      await waitForScreen(game, openingScreen(), "the opening screen of the second game");
      await nextFrames(game);

      const noisy = game.log.console.filter((m) => !["log", "info", "debug"].includes(m.type));
      assert.deepEqual(noisy, []);
      assert.deepEqual(game.log.errors, []);
      await part(t, "no request failed", run.engine.lacks.failedRequests, () => assert.deepEqual(game.log.failedRequests, []));
      assert.deepEqual(game.log.badResponses, []);
      assert.ok(game.log.responses.some((line) => /^200 .*\/noughts\.data$/.test(line)), game.log.responses.join(" | "));

      const icon = await game.evaluate(`document.querySelector("link[rel=icon]").href`);
      const response = await fetch(icon);
      assert.equal(response.status, 200);
      assert.equal(response.headers.get("content-type"), "image/png");
      const ours = readFileSync(path.join(ROOT, "packaging", "icons", "64x64", "noughts.png"));
      assert.ok(Buffer.from(await response.arrayBuffer()).equals(ours), "the favicon is not our icon");
    } finally {
      await game.close();
    }
  });

  test("sound waits for the first click, comes with the opening screen, and a new cue stops the one still sounding", async (t) => {
    // Where the spy can only come once the page has loaded it still sees all
    // the game's sound, as the game makes its context after the click.
    const game = await openPage(run.browser, run.server.url, { initScript: AUDIO_SPY });
    try {
      await waitFor(async () => (await game.status()).readyAt !== null, { what: "the module to be ready" });
      // Without a gesture the browser holds sound back, so that the state
      // read below proves what the click did.
      assert.equal(
        await game.evaluate(`(async () => {
          const probe = new audioSpy.Original();
          const state = probe.state;
          await probe.close();
          return state;
        })()`),
        "suspended",
      );
      await part(t, "no sound's context is made while the page loads", run.engine.lacks.scriptBeforePage, async () => {
        assert.equal(await game.evaluate("audioSpy.contexts.length"), 0);
      });

      await startGame(game);
      const spy = () =>
        game.evaluate(`({
          contexts: audioSpy.contexts.map((c) => ({ state: c.state, time: c.currentTime })),
          sources: audioSpy.sources,
        })`);
      const first = await waitFor(async () => {
        const seen = await spy();
        return seen.sources.length > 0 ? seen : undefined;
      }, { what: "the first cue" });
      assert.equal(first.contexts.length, 1);
      assert.equal(first.contexts[0].state, "running");
      const intro = first.sources[0];
      assert.equal(cueName(intro), "intro");
      assert.equal(intro.contextState, "running");
      const { firstPresentAt } = await game.status();
      assert.ok(Math.abs(intro.startedAt - firstPresentAt) < 250,
        `the intro began ${(intro.startedAt - firstPresentAt).toFixed(1)} ms after the opening screen`);

      // A mode click while the intro still sounds, then a game to a win,
      // each move awaited on the screen, whose last cross is cut off by the
      // win at once.
      assert.equal(await playTwoPlayerWin(game, (x, y) => game.click(x, y)), "win_x");
      const seen = await waitFor(async () => {
        const now = await spy();
        return now.sources.some((s) => cueName(s) === "win") ? now : undefined;
      }, { what: "the win cue" });
      assert.ok(seen.contexts[0].time > first.contexts[0].time, "the audio clock stands still");

      const names = seen.sources.map(cueName);
      assert.deepEqual(names, ["intro", "start", "x", "o", "x", "o", "x", "win"]);
      const start = seen.sources[1];
      assert.ok(start.startedAt < intro.startedAt + CUES.intro * 1000, "the mode click came after the intro had ended");
      // Each cue stops the one before it, at the latest as it starts itself.
      for (let i = 1; i < seen.sources.length; i += 1) {
        const before = seen.sources[i - 1];
        const now = seen.sources[i];
        const silentFrom = Math.min(before.stoppedAt ?? Infinity, before.endedAt ?? Infinity);
        assert.ok(silentFrom <= now.startedAt + 0.5,
          `${names[i - 1]} still sounded when ${names[i]} began (${silentFrom} vs ${now.startedAt})`);
      }
      assert.notEqual(seen.sources[0].stoppedAt, null, "the intro was never stopped");
      assert.notEqual(seen.sources[6].stoppedAt, null, "the winning cross's cue was never stopped");
    } finally {
      await game.close();
    }
  });

  test("makes every sound before the click, byte for byte the committed WAV files, and plays their very samples", async () => {
    // Every sound that starts, as the buffer it plays.
    const PLAYED_SPY = `(() => {
      const start = AudioBufferSourceNode.prototype.start;
      window.playedBuffers = [];
      AudioBufferSourceNode.prototype.start = function (...args) {
        playedBuffers.push(this.buffer);
        return start.apply(this, args);
      };
    })();`;
    const game = await openPage(run.browser, run.server.url, { initScript: PLAYED_SPY });
    try {
      await waitFor(async () => (await game.status()).readyAt !== null, { what: "the module to be ready" });
      const made = await game.evaluate(`(async () => {
        const encode = (bytes) => {
          let text = "";
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          return btoa(text);
        };
        const { files } = await noughtsLoads.sounds;
        return { clicked: window.noughtsPage.clickAt !== null,
                 files: files.map((file) => ({ path: file.path, bytes: encode(file.bytes) })) };
      })()`);
      assert.equal(made.clicked, false, "the sounds were made only after a click");
      assert.deepEqual(made.files.map((f) => f.path).sort(), SOUNDS.map((sound) => sound.path).sort(),
        "the sounds the page made");
      for (const file of made.files) {
        const ours = readFileSync(path.join(ROOT, file.path));
        const theirs = Buffer.from(file.bytes, "base64");
        let at = 0;
        while (at < ours.length && ours[at] === theirs[at]) at += 1;
        assert.ok(at === ours.length && theirs.length === ours.length,
          `${file.path}: ${ours.length} bytes committed, ${theirs.length} made, the first difference at byte ${at}`);
      }
      // The pack brings the pictures alone.
      assert.deepEqual((await readPack(builtPack())).filter((f) => !f.path.startsWith("images/")).map((f) => f.path), [],
        "files of the pack other than pictures");

      // The first three cues as they play, each channel's float samples as
      // bytes: the WAV's own samples at its own rate, each x / 32768.
      await startGame(game);
      await game.click(...TWO_PLAYERS);
      await game.click(...cellPoint(1, 1));
      await waitFor(async () => (await game.evaluate("playedBuffers.length")) >= 3 || undefined, { what: "three cues" });
      const played = await game.evaluate(`playedBuffers.slice(0, 3).map((buffer) => {
        const channels = [];
        for (let c = 0; c < buffer.numberOfChannels; c += 1) {
          const data = buffer.getChannelData(c);
          const bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
          let text = "";
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          channels.push(btoa(text));
        }
        return { rate: buffer.sampleRate, frames: buffer.length, channels };
      })`);
      ["intro", "start", "x"].forEach((name, i) => {
        const wav = readWav(name);
        const sound = played[i];
        assert.deepEqual([sound.rate, sound.frames, sound.channels.length], [wav.rate, wav.frames, wav.channels],
          `cue ${i + 1}, ${name}: rate, frames and channels`);
        const differing = [];
        sound.channels.forEach((text, channel) => {
          const bytes = Buffer.from(text, "base64");
          const floats = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
          for (let frame = 0; frame < wav.frames && differing.length < 5; frame += 1) {
            const expected = wav.samples[frame * wav.channels + channel];
            if (floats[frame] * 32768 !== expected) {
              differing.push(`frame ${frame} channel ${channel}: ${expected} in the WAV, ${floats[frame] * 32768} played`);
            }
          }
        });
        assert.deepEqual(differing, [], `cue ${i + 1}, ${name}: samples played against the WAV's, x / 32768`);
      });
    } finally {
      await game.close();
    }
  });

  // What the page gets for its pack of pictures and its sounds, and the line
  // the desktop would print: a damaged picture (the buttons' labels carry a
  // "win_" their files lack) or sound, a pack whose deflated pictures do not
  // inflate, or no pack at all, which leave every picture missing, or no
  // sound maker, which leaves every sound missing. The page's own complaints
  // come first, after the line of an engine that writes one for a failed load.
  const builtPack = () => readFileSync(path.join(PAGE_FOLDER, "noughts.data"));
  // The picture's first bytes broken before it is deflated, as they reach the
  // game's own reader.
  async function damaged(file) {
    const files = await readPack(builtPack());
    const entry = files.find((f) => f.path === file);
    assert.ok(entry, `${file} is not in the pack`);
    assert.ok(Buffer.from(entry.bytes).equals(readFileSync(path.join(ROOT, file))), `${file} in the pack is not the committed picture`);
    const broken = Buffer.from(entry.bytes);
    broken.write("XX", 0, "latin1");
    return writePack(files.map((f) => (f === entry ? { ...f, bytes: broken } : f)));
  }
  // The sound's first bytes broken as the worker hands it over: the sound
  // maker's worker script with its hook wrapped.
  function damagedSound(file) {
    const maker = readFileSync(path.join(PAGE_FOLDER, "sound_maker.js"), "utf8");
    return Buffer.from(`${maker}
{
  const made = Module["madeFile"];
  Module["madeFile"] = (path, bytes) => {
    if (path === ${JSON.stringify(file)}) bytes.set([88, 88]);
    made(path, bytes);
  };
}
`);
  }
  // One byte in the middle of the deflated pictures: the stream no longer
  // inflates, or no longer matches its checksum.
  function damagedPictures() {
    const pack = Buffer.from(builtPack());
    const length = pack.readUInt32LE(0);
    const { blocks } = JSON.parse(pack.toString("utf8", 4, 4 + length));
    assert.equal(blocks[0].deflated, true, "the pack's first block is not deflated");
    pack[4 + length + Math.floor(blocks[0].size / 2)] ^= 0xff;
    return pack;
  }
  // The reason after the label is SDL's own text for the failing call, as the
  // desktop library words it: its BMP reader's for a damaged picture,
  // SDL_mixer's for a sound it cannot read, and SDL_RWFromFile's, with the
  // path the game asked for, for a file that is not there.
  const NOT_BMP = "File is not a Windows BMP file";
  const NOT_SOUND = "Unrecognized audio format";
  const NO_SOUND = "Mix_LoadWAV_RW with NULL src";
  // The first picture and the first sound in load order, and one further on.
  const grid = pictureFile("grid");
  const button = pictureFile("start_2ply");
  const intro = soundFile("intro");
  const win = soundFile("win");
  const NO_GRID = `Couldn't open ${grid.path}`;
  const fileName = (entry) => path.basename(entry.path);
  const failures = [
    { name: `${fileName(grid)} is damaged`, pack: () => damaged(grid.path), line: `${grid.label}: ${NOT_BMP}`, before: [] },
    { name: `${fileName(button)} is damaged`, pack: () => damaged(button.path), line: `${button.label}: ${NOT_BMP}`, before: [] },
    { name: `${fileName(intro)} is damaged`, file: "sound_maker.js", pack: () => damagedSound(intro.path), line: `${intro.label}: ${NOT_SOUND}`, before: [] },
    { name: `${fileName(win)} is damaged`, file: "sound_maker.js", pack: () => damagedSound(win.path), line: `${win.label}: ${NOT_SOUND}`, before: [] },
    {
      name: "the sound maker is missing",
      file: "sound_maker.js",
      pack: () => null,
      line: `${intro.label}: ${NO_SOUND}`,
      before: [/^Error: sound_maker\.js: /],
    },
    {
      name: "the deflated pictures are damaged",
      pack: damagedPictures,
      line: `${grid.label}: ${NO_GRID}`,
      before: [/^Error: noughts\.data: a deflated block is damaged/],
    },
    { name: "the pack is missing", pack: () => null, line: `${grid.label}: ${NO_GRID}`, before: [/noughts\.data: HTTP 404/], failedLoad: /404/ },
  ];
  for (const { name, file = "noughts.data", pack, line, before, failedLoad } of failures) {
    test(`shows the desktop's one error line when ${name}`, async (t) => {
      const server = await servePageWith({ [file]: await pack() });
      let game;
      try {
        game = await openPage(run.browser, server.url);
        await game.clickElement("#cover");
        await waitFor(async () => (await game.status()).state === "failed", { what: "the failure" });
        assert.equal(await game.visible("#failed"), true);
        const shown = await game.text("#failure");
        assert.equal(shown, `Error: ${line}`);
        const written = game.log.console.filter((m) => m.type === "error").map((m) => m.text);
        assert.equal(written.at(-1), shown, written.join(" | "));
        await part(t, "the lines written before it", run.engine.lacks.consoleFromStart, () => {
          const expected = [...(failedLoad && run.engine.logsFailedLoads ? [failedLoad] : []), ...before];
          assert.equal(written.length, expected.length + 1, written.join(" | "));
          expected.forEach((pattern, i) => assert.match(written[i], pattern));
        });
        assert.equal((await game.status()).presents, 0);
      } finally {
        await game?.close();
        server.close();
      }
    });
  }
});
