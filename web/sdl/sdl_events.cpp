// The page's input as SDL events: presses on the canvas from any pointer, the Escape key, and the wait that wakes as one arrives.
#include "platform.hpp"

#include <SDL.h>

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

}  // namespace

// The page's side, in sdl_events.lib.js: its listeners started, with the
// kinds and the offsets of PageEvent's fields, and stopped; the oldest event
// queued written into a record (0 when none is); and a wait, its stack
// unwound (ASYNCIFY), until one is queued.
extern "C" {
void page_listen(int press_kind, int escape_kind, int kind_at, int x_at, int y_at);
void page_unlisten(void);
int page_take_event(PageEvent* into);
void page_wait_for_event(void);
}

namespace {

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
