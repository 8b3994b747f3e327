// Defaults for the SDL library's own settings, given before SDL starts; a player's own settings win.
#include "library_defaults.hpp"

#include "desktop_scale.hpp"

#include <cstdlib>
#include <string>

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

// GDK_SCALE above this is taken for a mistake rather than a screen.
constexpr long MAX_DESKTOP_SCALE = 8;

// The desktop's whole scale on X11: GDK_SCALE where it is set, else the one
// its Xft.dpi gives; 1 for none.
long desktop_scale()
{
    const char* gdk_scale = std::getenv("GDK_SCALE");
    if (gdk_scale == nullptr) {
        return x11_desktop_scale();
    }
    char* end = nullptr;
    const long factor = std::strtol(gdk_scale, &end, 10);
    return end != gdk_scale && *end == '\0' ? factor : 1;
}

// X11 itself scales no window, so on a desktop scaled by a whole factor the
// compatibility library enlarges the game's by that factor, with the clicks
// mapped back. On a Wayland session the compositor's own scale applies
// instead, and the X11 desktop's is left alone.
void scale_window_as_desktop()
{
    if (std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("SDL12COMPAT_WINDOW_SCALING") != nullptr) {
        return;
    }
    const long factor = desktop_scale();
    if (factor < 2 || factor > MAX_DESKTOP_SCALE) {
        return;
    }
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(factor).c_str(), 0);
}

}  // namespace

void set_library_defaults()
{
    for (const LibraryDefault& setting : LIBRARY_DEFAULTS) {
        // The last argument 0 keeps a value the player gave.
        setenv(setting.name, setting.value, 0);
    }
    scale_window_as_desktop();
}
