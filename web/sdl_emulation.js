// Appended to the module: corrections to the SDL emulation, and the page's way to take back what it attached once a game has ended.

// The emulation numbers its file sources by their place in a table whose slot
// 0 is kept empty, since C reads source 0 as NULL. Freeing the last source
// also drops that empty slot, so the next file opened gets number 0 and the
// game takes it for a file that could not be opened. A slot that is empty
// but not null stays put.
SDL.rwops[0] = undefined;

// Every surface is a canvas. When the emulation loads a picture it also reads
// the canvas back into the module's memory, for C code that looks at the
// pixels; the game never does, it only blits and fills, which the emulation
// does canvas to canvas. Skipping that read is a good part of what start-up
// costs, and spares the canvases the browser's warning about repeated reads.
SDL.defaults.discardOnLock = true;

// The emulation never removes its listeners nor closes its audio context, and
// its keydown listener cancels every key's default action, also on the page's
// own buttons. A new game gets a new canvas and a new module.
Module["detachFromPage"] = function() {
  var keys = Module["keyboardListeningElement"] || document;
  ["keydown", "keyup", "keypress"].forEach(function(type) {
    keys.removeEventListener(type, SDL.receiveEvent);
  });
  ["focus", "blur", "unload"].forEach(function(type) {
    window.removeEventListener(type, SDL.receiveEvent);
  });
  document.removeEventListener("visibilitychange", SDL.receiveEvent);
  ["touchstart", "touchend", "touchmove", "mousedown", "mouseup", "mousemove",
   "DOMMouseScroll", "mousewheel", "wheel", "mouseout"].forEach(function(type) {
    Module["canvas"].removeEventListener(type, SDL.receiveEvent, true);
  });
  if (SDL.audioContext) {
    SDL.audioContext.close();
    SDL.audioContext = null;
  }
};
