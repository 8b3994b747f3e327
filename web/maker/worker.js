// The sound maker's worker: runs the generator's module once, off the page's thread, and posts the page every WAV file it made, with the time the making took.
"use strict";

var Module = (() => {
  const made = [];
  let startedAt = 0;
  return {
    madeFile: (path, bytes) => made.push({ path, bytes }),
    onRuntimeInitialized: () => {
      startedAt = performance.now();
    },
    postRun: [() => {
      const makingMs = performance.now() - startedAt;
      self.postMessage({ files: made, makingMs }, made.map((file) => file.bytes.buffer));
      self.close();
    }],
    printErr: (line) => self.postMessage({ error: line }),
    onAbort: (what) => self.postMessage({ error: String(what) }),
  };
})();
