// The page's input as SDL events: presses on the canvas from any pointer, the Escape key, and the wait that wakes as one arrives.
#include "platform.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <cstddef>
#include <cstdint>

namespace {

// What the page's listeners queue and page_take_event writes back: the
// kinds and the record are declared here alone, and handed to the page's
// script as it starts listening (see start_events), so that its writes
// land where these fields are.
enum PageEventKind : int32_t { PAGE_PRESS = 1, PAGE_ESCAPE = 2 };

struct PageEvent {
    int32_t kind;
    int32_t x;
    int32_t y;
};

// The script writes each field as one 32-bit word of the module's memory.
static_assert(offsetof(PageEvent, kind) % 4 == 0 && offsetof(PageEvent, x) % 4 == 0 && offsetof(PageEvent, y) % 4 == 0);

// Listeners on the canvas take presses of the mouse, a pen or a finger alike,
// so a tap plays as a click; any button presses, and the game reads no
// button number. A further button pressed while one is held comes as a move
// that names it, as pointer events report chords. The point maps from CSS
// pixels to the screen through the canvas's box, at whatever scale the page
// shows it. Only Escape is taken from the keyboard, and no key's default is
// cancelled: the page's own buttons keep theirs. Each event wakes a waiting
// SDL_WaitEvent at once. The kinds and the byte offsets of the record's
// fields come from PageEvent above.
EM_JS(void, page_listen, (int press_kind, int escape_kind, int kind_at, int x_at, int y_at), {
    const canvas = Module["canvas"];
    const input = { canvas: canvas, queue: [], wake: null, fields: { kind: kind_at, x: x_at, y: y_at } };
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
            kind: press_kind,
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
            push({ kind: escape_kind, x: 0, y: 0 });
        }
    };
    canvas.addEventListener("pointerdown", input.down);
    canvas.addEventListener("pointermove", input.move);
    window.addEventListener("keydown", input.key);
    Module["sdlInput"] = input;
});

EM_JS(void, page_unlisten, (), {
    const input = Module["sdlInput"];
    if (!input) {
        return;
    }
    input.canvas.removeEventListener("pointerdown", input.down);
    input.canvas.removeEventListener("pointermove", input.move);
    window.removeEventListener("keydown", input.key);
    delete Module["sdlInput"];
});

EM_JS(int, page_take_event, (PageEvent* into), {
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
});

// Resolves as soon as a listener queues an event; the game's stack is
// unwound meanwhile (ASYNCIFY), so the browser runs on.
EM_ASYNC_JS(void, page_wait_for_event, (), {
    const input = Module["sdlInput"];
    if (!input || input.queue.length > 0) {
        return;
    }
    await new Promise((resolve) => {
        input.wake = resolve;
    });
});

bool listening = false;

void fill_event(const PageEvent& from, SDL_Event& event)
{
    event = {};
    if (from.kind == PAGE_ESCAPE) {
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_ESCAPE;
        return;
    }
    event.button.type = SDL_MOUSEBUTTONDOWN;
    event.button.x = static_cast<Uint16>(from.x);
    event.button.y = static_cast<Uint16>(from.y);
}

}  // namespace

void start_events()
{
    page_listen(PAGE_PRESS, PAGE_ESCAPE, static_cast<int>(offsetof(PageEvent, kind)),
                static_cast<int>(offsetof(PageEvent, x)), static_cast<int>(offsetof(PageEvent, y)));
    listening = true;
}

void stop_events()
{
    if (listening) {
        page_unlisten();
        listening = false;
    }
}

extern "C" {

int SDL_WaitEvent(SDL_Event* event)
{
    if (!listening) {
        set_error("Video subsystem has not been initialized");
        return 0;
    }
    // The game always takes the event it waits for.
    if (event == nullptr) {
        set_error("SDL_WaitEvent: no event to fill; this build takes each event as it waits (event not NULL)");
        return 0;
    }
    PageEvent taken = {};
    while (page_take_event(&taken) == 0) {
        page_wait_for_event();
    }
    fill_event(taken, *event);
    return 1;
}

}  // extern "C"
