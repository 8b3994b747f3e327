// The build's hash that the worker's stamp carries: any change to a published file's bytes, its length kept, makes a new build, and the same files make the same build.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { KEPT, LATER } from "../make/published.mjs";
import { stampWorker } from "../make/stamp_worker.mjs";
import { PAGE_FOLDER } from "./browser.mjs";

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
