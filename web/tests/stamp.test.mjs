// The build's stamps: the game's screen size in the page's files, and the hash in the worker: any change to a published file's bytes, its length kept, makes a new build, and the same files make the same build.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { KEPT, LATER } from "../make/published.mjs";
import { stampWorker } from "../make/stamp_worker.mjs";
import { PAGE_FOLDER } from "./browser.mjs";
import { HEIGHT, WIDTH } from "./pictures.mjs";

describe("the build's hash", () => {
  let folder;
  let built;
  before(() => {
    folder = mkdtempSync(path.join(os.tmpdir(), "noughts-stamp-"));
    cpSync(PAGE_FOLDER, folder, { recursive: true });
    built = stampWorker(folder);
  });
  after(() => rmSync(folder, { recursive: true, force: true }));

  test("is the same for the same files, and the worker names every published file", () => {
    assert.equal(stampWorker(folder), built);
    const worker = readFileSync(path.join(folder, "sw.js"), "utf8");
    assert.ok(worker.includes(`const BUILD = "${built}";`), "the worker carries the hash");
    assert.ok(worker.includes(`const FILES = "${KEPT.join(" ")}".split(" ");`), "the worker lists the files it installs with");
    assert.ok(worker.includes(`const LATER = "${LATER.join(" ")}".split(" ");`), "the worker lists the files it keeps later");
  });

  // One byte changed, the file's length kept, at its first, middle and last
  // byte: a hash of the names and lengths, or of a part of each file,
  // would miss one of them.
  for (const file of [...KEPT, ...LATER]) {
    test(`changes with one byte of ${file}, its length kept, wherever the byte lies`, () => {
      const where = path.join(folder, file);
      const original = readFileSync(where);
      try {
        for (const at of [0, original.length >> 1, original.length - 1]) {
          const changed = Buffer.from(original);
          changed[at] ^= 0x01;
          writeFileSync(where, changed);
          assert.notEqual(stampWorker(folder), built, `${file} with byte ${at} of ${original.length} changed`);
        }
      } finally {
        writeFileSync(where, original);
      }
      assert.equal(stampWorker(folder), built, `${file} back as it was`);
    });
  }
});

describe("the page's layout stamp", () => {
  // The page sizes its canvas and its stage before the game runs, with the
  // size that the build took from the game's header.
  test("leaves no mark in any published file, and sizes the canvas and the stage as the game's screen", () => {
    for (const name of readdirSync(PAGE_FOLDER).filter((file) => /\.(html|css|js)$/.test(file))) {
      const marks = readFileSync(path.join(PAGE_FOLDER, name), "utf8").match(/@[A-Z][A-Z0-9_]*@/g);
      assert.equal(marks, null, `${name} still holds ${marks}`);
    }
    const page = readFileSync(path.join(PAGE_FOLDER, "index.html"), "utf8");
    const canvas = page.match(/<canvas id="screen" width="(\d+)" height="(\d+)">/);
    assert.deepEqual(canvas && canvas.slice(1).map(Number), [WIDTH, HEIGHT], "the page's canvas, width and height");
    const style = readFileSync(path.join(PAGE_FOLDER, "page.css"), "utf8");
    const stage = style.match(/#stage \{[^}]*width: (\d+)px; height: (\d+)px;/);
    assert.deepEqual(stage && stage.slice(1).map(Number), [WIDTH, HEIGHT], "the stage's size before it is fitted");
  });
});
