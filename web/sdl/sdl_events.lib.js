// The page's side of the input (web/sdl/sdl_events.cpp): the listeners on the canvas and the window, their queue, and the wait for it, linked into the module as an emscripten library.

mergeInto(LibraryManager.library, {
  // Listeners on the canvas take presses of the mouse, a pen or a finger
  // alike, so a tap plays as a click; any button presses, and the game reads
  // no button number. A further button pressed while one is held comes as a
  // move that names it, as pointer events report chords. The point maps from
  // CSS pixels to the screen through the canvas's box, at whatever scale the
  // page shows it. Only Escape is taken from the keyboard, and no key's
  // default is cancelled: the page's own buttons keep theirs. Each event
  // wakes a waiting page_wait_for_event at once. The kinds and the byte
  // offsets of the record's fields are the C side's (PageEvent), handed over
  // here.
  page_listen: function (pressKind, escapeKind, kindAt, xAt, yAt) {
    const canvas = Module["canvas"];
    const input = { canvas: canvas, queue: [], wake: null, fields: { kind: kindAt, x: xAt, y: yAt } };
    // The pointer events' buttons bit of each button number they report.
    const HELD_BITS = [1, 4, 2, 8, 16, 32];
    const push = (event) => {
      input.queue.push(event);
      if (input.wake) {
        const wake = input.wake;
        input.wake = null;
        wake();
      }
    };
    const press = (event) => {
      const box = canvas.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) {
        return;
      }
      const inside = (offset, size, pixels) => Math.min(pixels - 1, Math.max(0, Math.floor(offset * pixels / size)));
      push({
        kind: pressKind,
        x: inside(event.clientX - box.left, box.width, canvas.width),
        y: inside(event.clientY - box.top, box.height, canvas.height),
      });
    };
    input.down = (event) => {
      event.preventDefault();
      press(event);
    };
    input.move = (event) => {
      if (event.button >= 0 && (event.buttons & (HELD_BITS[event.button] || 0)) !== 0) {
        press(event);
      }
    };
    input.key = (event) => {
      if (event.key === "Escape" && !event.repeat) {
        push({ kind: escapeKind, x: 0, y: 0 });
      }
    };
    canvas.addEventListener("pointerdown", input.down);
    canvas.addEventListener("pointermove", input.move);
    window.addEventListener("keydown", input.key);
    Module["sdlInput"] = input;
  },

  page_unlisten: function () {
    const input = Module["sdlInput"];
    if (!input) {
      return;
    }
    input.canvas.removeEventListener("pointerdown", input.down);
    input.canvas.removeEventListener("pointermove", input.move);
    window.removeEventListener("keydown", input.key);
    delete Module["sdlInput"];
  },

  page_take_event: function (into) {
    const input = Module["sdlInput"];
    if (!input || input.queue.length === 0) {
      return 0;
    }
    const event = input.queue.shift();
    // No destructuring here: emscripten 3.1.6's optimiser garbles it in a loop's head.
    for (const field in input.fields) {
      HEAP32[(into + input.fields[field]) >> 2] = event[field];
    }
    return 1;
  },

  // Resolves as soon as a listener queues an event; the game's stack is
  // unwound meanwhile (ASYNCIFY, which the link is told of in
  // web/make/CMakeLists.txt), so the browser runs on.
  page_wait_for_event__deps: ["$Asyncify"],
  page_wait_for_event: function () {
    return Asyncify.handleAsync(async () => {
      const input = Module["sdlInput"];
      if (!input || input.queue.length > 0) {
        return;
      }
      await new Promise((resolve) => {
        input.wake = resolve;
      });
    });
  },
});
