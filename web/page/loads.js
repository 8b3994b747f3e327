// Starts what every game of the page needs before anything else: the module compiles, and the pack of pictures and sounds arrives and unpacks.

function compileModule() {
  // Streaming needs the server to call the file application/wasm.
  return WebAssembly.compileStreaming(fetch("noughts.wasm")).catch(() =>
    fetch("noughts.wasm")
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

// The compiled module, the pack's files ({path, bytes, encoding}, pack.js),
// and the sounds' early decoding (sounds.js), null until it starts; on the
// window too, for whoever looks from outside (the browser tests).
export const loads = window.noughtsLoads = {
  module: compileModule(),
  assets: unpacked,
  sounds: null,
};
// Whoever needs them later learns of a failure; none goes unhandled meanwhile.
loads.module.catch(() => {});
loads.assets.catch(() => {});
