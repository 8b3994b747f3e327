// Defaults for the SDL library's own settings, given before SDL starts; a player's own settings win.
#include "library_defaults.hpp"

#include <cstdlib>

namespace {

struct LibraryDefault {
    const char* name;
    const char* value;
};

// Only the compatibility library and the SDL beneath it read these; the
// classic SDL 1.2 and the browser's layer know none of them, so the game is
// unchanged there. On a scaled screen the compatibility library enlarges the
// 320 by 240 screen itself, and these keep every game pixel a square of whole
// device pixels in a window of the game's own size.
constexpr LibraryDefault LIBRARY_DEFAULTS[] = {
    // It enlarges smoothly unless told otherwise, which blurs every line.
    {"SDL12COMPAT_SCALE_METHOD", "nearest"},
    // Over SDL 3, sdl2-compat has Wayland windows sized in device pixels,
    // which makes the window half as large at scale 2, drawn in a buffer left
    // for the compositor to enlarge.
    {"SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0"},
};

}  // namespace

void set_library_defaults()
{
    for (const LibraryDefault& setting : LIBRARY_DEFAULTS) {
        // The last argument 0 keeps a value the player gave.
        setenv(setting.name, setting.value, 0);
    }
}
