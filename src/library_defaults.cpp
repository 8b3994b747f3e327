// Defaults for the SDL library's own settings, given before SDL starts; a player's own settings win.
#include "library_defaults.hpp"

#include "desktop_scale.hpp"
#include "window_scaling.hpp"

#include <SDL.h>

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

// The compatibility library numbers its releases from 1.2.50 on; the classic
// SDL 1.2 ended at 1.2.15 and knows no Wayland driver.
constexpr Uint8 FIRST_COMPAT_PATCH = 50;

bool library_is_compat()
{
    const SDL_version* linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= FIRST_COMPAT_PATCH;
}

// SDL 2 takes X11 wherever there is an X display, and so does SDL 3 where
// the compositor lacks the FIFO protocol: on a Wayland desktop, which runs
// XWayland beside, that is an X window the compositor enlarges for itself,
// smoothly. The native window is asked for first, X11 kept after it for a
// compositor SDL cannot open one on, but only where the window gets a frame:
// the compositor's own, or libdecor's where it draws none (GNOME).
void prefer_wayland_window(const WaylandCompositor& compositor)
{
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || std::getenv("DISPLAY") == nullptr || !compositor.connected ||
        !library_is_compat()) {
        return;
    }
    if (compositor.server_side_frames || libdecor_draws_frames()) {
        setenv("SDL_VIDEODRIVER", "wayland,x11", 0);
    }
}

// Whether the library opens its window on Wayland: where there is no X
// display, or where the player or the game named the Wayland driver first.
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
// device pixels take the screen by a whole factor again. That window suits
// only the scale it is made for, and the window opens on an output that no
// client can know before it is there (the one the compositor has focused):
// where the outputs' scales differ it is left at the game's own size, crisp
// on each output of a whole scale, the library's own enlargement elsewhere.
void scale_window_for_outputs(const WaylandCompositor& compositor)
{
    const auto scale = shared_scale(compositor.output_scales);
    if (!scale) {
        return;
    }
    if (const auto window = crisp_window(*scale)) {
        setenv("SDL12COMPAT_WINDOW_SCALING", window->window_scaling.c_str(), 0);
    }
}

// X11 itself scales no window, so on a desktop scaled by a whole factor the
// compatibility library enlarges the game's by that factor, with the clicks
// mapped back. On a Wayland session the compositor's own scale applies
// instead, and the X11 desktop's is left alone.
void scale_window_as_desktop(const WaylandCompositor& compositor)
{
    if (std::getenv("SDL12COMPAT_WINDOW_SCALING") != nullptr) {
        return;
    }
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) {
        if (opens_on_wayland()) {
            scale_window_for_outputs(compositor);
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
    const WaylandCompositor compositor = wayland_compositor();
    prefer_wayland_window(compositor);
    scale_window_as_desktop(compositor);
}
