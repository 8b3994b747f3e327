// The page's side of SDL_Init and of the files the page hands the game (web/sdl/sdl_core.cpp), linked into the module as an emscripten library.

mergeInto(LibraryManager.library, {
  page_has_canvas: function () {
    return Module["canvas"] ? 1 : 0;
  },

  page_has_web_audio: function () {
    return typeof AudioContext === "function" ? 1 : 0;
  },

  // The game's files are the page's: Module.files, a list of promises, each
  // of a Map from paths, with no leading slash, to their bytes (web/page/game.js):
  // the pictures' and the sounds', which arrive each in its own time. A file
  // waits for the sets before it and its own, so a picture never waits for
  // the sounds. The size of the file, or -1 when no set has that path; the
  // bytes wait for page_file_copy. The game's stack is unwound meanwhile
  // (ASYNCIFY, which the link is told of in web/make/CMakeLists.txt).
  page_file_size__deps: ["$Asyncify"],
  page_file_size: function (path, pathSize) {
    return Asyncify.handleAsync(async () => {
      const file = new TextDecoder().decode(HEAPU8.subarray(path, path + pathSize));
      for (const set of Module["files"] || []) {
        const bytes = (await set).get(file);
        if (bytes) {
          Module["openedFile"] = bytes;
          return bytes.length;
        }
      }
      return -1;
    });
  },

  page_file_copy: function (to) {
    HEAPU8.set(Module["openedFile"], to);
    delete Module["openedFile"];
  },
});
