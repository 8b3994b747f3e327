// The sound maker's worker: runs the generator's module, compiled by the page, once, off the page's thread, and posts the page every WAV file it made, with the time the making took.
"use strict";

var Module = (() => {
  const made = [];
  let startedAt = 0;
  return {
    madeFile: (path, bytes) => made.push({ path, bytes }),
    // The page compiles the module and posts it here (web/page/loads.js).
    instantiateWasm: (imports, receiveInstance) => {
      self.addEventListener("message", ({ data }) => {
        WebAssembly.instantiate(data, imports)
          .then((instance) => receiveInstance(instance, data))
          .catch((error) => self.postMessage({ error: String(error) }));
      }, { once: true });
      return {};
    },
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
