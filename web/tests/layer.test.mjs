// The web build's SDL and SDL_mixer called beyond the game's use, in each engine: every such call gives the desktop API's failing return and an error text naming what this build leaves out, while the game's own calls among them succeed.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { chosenEngines, launchBrowser, openPage, servePage, waitFor } from "./browser.mjs";
import { ROOT } from "./pictures.mjs";

// What scripts/build-web --layer-test builds from web/tests/layer_calls.cpp,
// whose table of calls these tests read back.
const PROGRAM = path.join(ROOT, "build", "web-obj", "layer-test");
const FILES = ["layer_calls.js", "layer_calls.wasm"];

// The least page the layer needs: a canvas, and the record the program fills.
const PAGE = `<!doctype html>
<meta charset="utf-8">
<title>The platform layer's calls</title>
<canvas id="screen" width="320" height="240"></canvas>
<script>
globalThis.layerCalls = { calls: [], total: null, done: false, aborted: null };
var Module = {
  canvas: document.getElementById("screen"),
  onAbort: (what) => { globalThis.layerCalls.aborted = String(what); },
};
</script>
<script src="layer_calls.js"></script>
`;

// The calls are made in some hundred milliseconds; opening the sound device
// may wait up to a second for the browser, and the machine may be busy.
const CALLS_TIMEOUT = 30000;

for (const engine of chosenEngines()) {
  describe(`the platform layer called beyond the game's use in ${engine.name}`, () => {
    let folder;
    let server;
    let browser;
    let record;
    before(async () => {
      for (const file of FILES) {
        if (!existsSync(path.join(PROGRAM, file))) {
          throw new Error(`${path.join(PROGRAM, file)} is missing: scripts/build-web --layer-test builds it`);
        }
      }
      folder = mkdtempSync(path.join(os.tmpdir(), "noughts-layer-"));
      for (const file of FILES) {
        copyFileSync(path.join(PROGRAM, file), path.join(folder, file));
      }
      writeFileSync(path.join(folder, "index.html"), PAGE);
      server = await servePage(folder);
      browser = await launchBrowser(engine.id);
      const page = await openPage(browser, server.url);
      try {
        record = await waitFor(
          () => page.evaluate("globalThis.layerCalls.done || globalThis.layerCalls.aborted !== null ? globalThis.layerCalls : undefined"),
          { timeout: CALLS_TIMEOUT, what: "the program to make its calls" });
        record.errors = page.log.errors;
      } finally {
        await page.close();
      }
    });
    after(async () => {
      await browser?.close();
      server?.close();
      if (folder) rmSync(folder, { recursive: true, force: true });
    });

    test("makes every call of its table, none of which throws or aborts", () => {
      assert.equal(record.aborted, null, "the program aborted");
      assert.deepEqual(record.errors, [], "errors thrown in the page");
      const last = record.calls.at(-1);
      assert.equal(record.calls.length, record.total,
        `${record.calls.length} of ${record.total} calls made; the last, ${last?.call}, returned ${last?.returned} (${JSON.stringify(last?.error)})`);
      assert.ok(record.calls.some((call) => call.expected !== ""), "the table holds no call beyond the game's");
    });

    test("each call returns what it should and leaves its error text", async (t) => {
      for (const call of record.calls) {
        const beyond = call.expected !== "";
        await t.test(`${call.call}${beyond ? " fails" : " succeeds"}`, () => {
          assert.deepEqual({ returned: call.returned, error: call.error }, { returned: call.returns, error: call.expected });
        });
      }
    });
  });
}
