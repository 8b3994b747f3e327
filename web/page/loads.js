// Starts what every game of the page needs before anything else: the module compiles, the pack of pictures arrives and unpacks, and the sounds are made.

function compileModule(file) {
  // Streaming needs the server to call the file application/wasm.
  return WebAssembly.compileStreaming(fetch(file)).catch(() =>
    fetch(file)
      .then((response) => response.arrayBuffer())
      .then((bytes) => WebAssembly.compile(bytes)));
}

function fetchPack() {
  return fetch("noughts.data").then((response) => {
    if (!response.ok) {
      throw new Error(`noughts.data: HTTP ${response.status}`);
    }
    return response.arrayBuffer();
  });
}

// The reader comes while the pack does, rather than before it sets out.
const unpacked = Promise.all([fetchPack(), import("./pack.js")])
  .then(([pack, { readPack }]) => readPack(new Uint8Array(pack)));

// The sounds are the asset generator's own, made by its module in a worker
// of their own (web/maker/), so the making never holds up the page's thread.
// Resolves to {files, makingMs, madeAt}: the WAV files as {path, bytes}, the
// making's own time in the worker and when the files reached the page, in
// milliseconds since navigation. The page compiles the maker's module while
// the worker's script arrives, and hands it over (web/maker/worker.js).
function makeSounds() {
  return new Promise((resolve, reject) => {
    const worker = new Worker("sound_maker.js");
    compileModule("sound_maker.wasm").then((module) => worker.postMessage(module), (error) => {
      worker.terminate();
      reject(new Error(`sound_maker.wasm: ${error.message}`));
    });
    worker.addEventListener("message", ({ data }) => {
      worker.terminate();
      if (data.error !== undefined) {
        reject(new Error(`sound_maker.js: ${data.error}`));
      } else {
        resolve({ ...data, madeAt: performance.now() });
      }
    });
    worker.addEventListener("error", (event) => {
      worker.terminate();
      reject(new Error(`sound_maker.js: ${event.message ?? "the worker failed"}`));
    });
  });
}

// The compiled module, the pack's files ({path, bytes}, pack.js) and the
// made sounds; on the window too, for whoever looks from outside (the
// browser tests and the measurements).
export const loads = window.noughtsLoads = {
  module: compileModule("noughts.wasm"),
  pictures: unpacked,
  sounds: makeSounds(),
};
// Whoever needs them later learns of a failure; none goes unhandled meanwhile.
loads.module.catch(() => {});
loads.pictures.catch(() => {});
loads.sounds.catch(() => {});
