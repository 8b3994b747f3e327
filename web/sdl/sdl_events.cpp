// The page's input as SDL events: presses on the canvas from any pointer, the Escape key, and the wait that wakes as one arrives.
#include "platform.hpp"

#include <SDL.h>
#include <emscripten.h>

namespace {

// What the page's listeners queue, as read back by take_event.
enum PageEventKind { PAGE_PRESS = 1, PAGE_ESCAPE = 2 };

struct PageEvent {
    int kind;
    int button;
    int x;
    int y;
};

// Listeners on the canvas take presses of the mouse, a pen or a finger alike,
// so a tap plays as a click. A further button pressed while one is held comes
// as a move that names it, as pointer events report chords. The point maps
// from CSS pixels to the screen through the canvas's box, at whatever scale
// the page shows it. Only Escape is taken from the keyboard, and no key's
// default is cancelled: the page's own buttons keep theirs. Each event wakes
// a waiting SDL_WaitEvent at once.
EM_JS(void, page_listen, (), {
    const canvas = Module["canvas"];
    const input = { canvas: canvas, queue: [], wake: null };
    const BUTTONS = [1, 2, 3, 6, 7, 1];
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
            kind: 1,
            button: BUTTONS[event.button] || 1,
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
            push({ kind: 2, button: 0, x: 0, y: 0 });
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
    const at = into >> 2;
    HEAP32[at] = event.kind;
    HEAP32[at + 1] = event.button;
    HEAP32[at + 2] = event.x;
    HEAP32[at + 3] = event.y;
    return 1;
});

EM_JS(int, page_has_event, (), {
    const input = Module["sdlInput"];
    return input && input.queue.length > 0 ? 1 : 0;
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
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = SDLK_ESCAPE;
        return;
    }
    event.button.type = SDL_MOUSEBUTTONDOWN;
    event.button.state = SDL_PRESSED;
    event.button.button = static_cast<Uint8>(from.button);
    event.button.x = static_cast<Uint16>(from.x);
    event.button.y = static_cast<Uint16>(from.y);
}

}  // namespace

void start_events()
{
    stop_events();
    page_listen();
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
    // Without a record to fill, the event stays queued for the next call.
    if (event == nullptr) {
        while (page_has_event() == 0) {
            page_wait_for_event();
        }
        return 1;
    }
    PageEvent taken = {};
    while (page_take_event(&taken) == 0) {
        page_wait_for_event();
    }
    fill_event(taken, *event);
    return 1;
}

}  // extern "C"
