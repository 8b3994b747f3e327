// The page's side of the layer's calls program (web/tests/layer_calls.cpp): its fixtures handed over as the page hands the game its files, and each call's result recorded where the test reads it, linked in as an emscripten library.

mergeInto(LibraryManager.library, {
  // Each result joins the page's record, which the test reads.
  page_report: function (call, returned, returns, error, expected) {
    const text = (at) => new TextDecoder().decode(HEAPU8.subarray(at, HEAPU8.indexOf(0, at)));
    const record = globalThis.layerCalls;
    record.calls.push({ call: text(call), returned: text(returned), returns: text(returns), error: text(error), expected: text(expected) });
  },

  page_finish: function (total) {
    globalThis.layerCalls.total = total;
    globalThis.layerCalls.done = true;
  },

  // Where the page would hand the game a file: a set of the layer's
  // Module.files, by its path without the leading slash.
  page_add_file: function (path, pathSize, bytes, size) {
    if (!Module["files"]) {
      Module["fixtures"] = new Map();
      Module["files"] = [Promise.resolve(Module["fixtures"])];
    }
    Module["fixtures"].set(new TextDecoder().decode(HEAPU8.subarray(path, path + pathSize)), HEAPU8.slice(bytes, bytes + size));
  },
});
