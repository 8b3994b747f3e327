// The drivers the page's tests stand on: puppeteer-core at the version its internals were used at, and those internals where the tests reach for them, failing by name when they move.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import { PUPPETEER_INTERNALS, chosenEngines, launchBrowser, openPage, servePage } from "./browser.mjs";
import { ROOT } from "./pictures.mjs";

describe("puppeteer-core's internals", () => {
  test("are those of the version installed and pinned by the lockfile", () => {
    const installed = JSON.parse(readFileSync(path.join(ROOT, "web", "node_modules", "puppeteer-core", "package.json"), "utf8")).version;
    const lock = JSON.parse(readFileSync(path.join(ROOT, "web", "package-lock.json"), "utf8"));
    const pinned = lock.packages["node_modules/puppeteer-core"].version;
    assert.deepEqual({ installed, pinned }, { installed: PUPPETEER_INTERNALS.version, pinned: PUPPETEER_INTERNALS.version },
      "puppeteer-core moved: check browser.connection.send and page.mainFrame()._id in browser.mjs");
  });

  test("fail by name on a puppeteer without them", () => {
    assert.throws(() => PUPPETEER_INTERNALS.bidiConnection({}), /browser\.connection\.send is gone/);
    assert.throws(() => PUPPETEER_INTERNALS.browsingContextId({ mainFrame: () => ({}) }), /page\.mainFrame\(\)\._id is undefined/);
  });

  // Only Firefox is read through them.
  if (chosenEngines().some((engine) => engine.id === "firefox")) {
    test("in Firefox: the BiDi connection reads the page's own top-level context, and without a user activation", async () => {
      const server = await servePage();
      const firefox = await launchBrowser("firefox");
      try {
        const game = await openPage(firefox, server.url);
        const connection = PUPPETEER_INTERNALS.bidiConnection(firefox.browser);
        const context = PUPPETEER_INTERNALS.browsingContextId(game.page);
        const { result: { contexts } } = await connection.send("browsingContext.getTree", { maxDepth: 0 });
        const ours = contexts.find((each) => each.context === context);
        assert.ok(ours, `no top-level context ${context} among ${JSON.stringify(contexts.map((each) => each.context))}`);
        assert.equal(ours.url, server.url);
        assert.equal(await game.evaluate("document.title"), "Noughts and Crosses");
        assert.equal(await game.evaluate("navigator.userActivation.hasBeenActive"), false, "a read gave the page a user activation");
        await game.close();
      } finally {
        await firefox.close();
        server.close();
      }
    });
  }
});
