// The page's side of the screen (web/sdl/sdl_video.cpp): the canvas it is shown on and each present, linked into the module as an emscripten library.

mergeInto(LibraryManager.library, {
  // Every frame comes from the module's memory through putImageData, which a
  // canvas kept in memory (willReadFrequently) takes as a plain copy; whoever
  // reads the screen back, as the browser tests do, reads it without a trip
  // to the GPU either.
  page_open_canvas: function (width, height) {
    const canvas = Module["canvas"];
    const context = canvas ? canvas.getContext("2d", { willReadFrequently: true }) : null;
    if (!context) {
      return 0;
    }
    canvas.width = width;
    canvas.height = height;
    Module["sdlCanvas"] = { context: context, image: context.createImageData(width, height) };
    return 1;
  },

  // The page counts presents through its onPresent hook.
  page_show: function (rgba, size) {
    const shown = Module["sdlCanvas"];
    shown.image.data.set(HEAPU8.subarray(rgba, rgba + size));
    shown.context.putImageData(shown.image, 0, 0);
    if (Module["onPresent"]) {
      Module["onPresent"]();
    }
  },

  page_close_canvas: function () {
    delete Module["sdlCanvas"];
  },
});
