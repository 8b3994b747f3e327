// Defaults for the SDL library's own settings, given before SDL starts; a player's own settings win.
#include "library_defaults.hpp"

#include "desktop_scale.hpp"
#include "window_scaling.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct LibraryDefault {
    const char* name;
    const char* value;
};

// Only the compatibility library and the SDL beneath it read these; the
// classic SDL 1.2 knows none of them, and the page gives none, so the game
// is unchanged there. On a scaled screen the compatibility library enlarges
// the 320 by 240 screen itself, and these keep every game pixel a square of
// whole device pixels, at a whole scale in a window of the game's own size.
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

// Whether the library opens its window on Wayland: where there is no X
// display, or where the player named the Wayland driver. With both displays
// there, SDL 2 takes X11 through XWayland, whose windows the compositor
// enlarges itself.
bool opens_on_wayland()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr) {
        return std::strncmp(driver, "wayland", std::strlen("wayland")) == 0;
    }
    return std::getenv("DISPLAY") == nullptr;
}

// A Wayland compositor enlarges the window by its output's scale, and the
// library draws it in as many device pixels. At a whole scale every game
// pixel is then a square of whole device pixels. At a fractional one (1.5,
// 1.75) it would not be, so the window is made a little larger, until its
// device pixels take the screen by a whole factor again.
void scale_window_for_output()
{
    if (const auto window = crisp_window(wayland_output_scale())) {
        setenv("SDL12COMPAT_WINDOW_SCALING", window->window_scaling.c_str(), 0);
    }
}

// X11 itself scales no window, so on a desktop scaled by a whole factor the
// compatibility library enlarges the game's by that factor, with the clicks
// mapped back. On a Wayland session the compositor's own scale applies
// instead, and the X11 desktop's is left alone.
void scale_window_as_desktop()
{
    if (std::getenv("SDL12COMPAT_WINDOW_SCALING") != nullptr) {
        return;
    }
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) {
        if (opens_on_wayland()) {
            scale_window_for_output();
        }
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
