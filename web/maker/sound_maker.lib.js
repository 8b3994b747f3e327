// The page's side of the sound maker (web/maker/sound_maker.cpp): each WAV file made, handed to the worker around it, linked into the module as an emscripten library.

mergeInto(LibraryManager.library, {
  // The worker (web/maker/worker.js) keeps each file under its path, which
  // the game opens it by.
  page_made_file: function (path, pathSize, bytes, size) {
    Module["madeFile"](new TextDecoder().decode(HEAPU8.subarray(path, path + pathSize)), HEAPU8.slice(bytes, bytes + size));
  },
});
