// The whole factor an X11 desktop scales its programs by, read from the X server's Xft.dpi resource.
#include "desktop_scale.hpp"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// The resolution X11 programs take for an unscaled screen.
constexpr long BASE_DPI = 96;
constexpr char DPI_RESOURCE[] = "Xft.dpi:";

// The value of Xft.dpi in the server's resources, one "name:\tvalue" a line; 0 if none.
long resource_dpi(const char* resources)
{
    for (const char* line = resources; line != nullptr && *line != '\0';) {
        if (std::strncmp(line, DPI_RESOURCE, sizeof DPI_RESOURCE - 1) == 0) {
            return std::strtol(line + sizeof DPI_RESOURCE - 1, nullptr, 10);
        }
        line = std::strchr(line, '\n');
        line = line == nullptr ? nullptr : line + 1;
    }
    return 0;
}

}  // namespace

int x11_desktop_scale()
{
    // GNOME, KDE and Xfce write the desktop's scale as Xft.dpi into the
    // server's resources for every program, which is where Xlib reads it.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    const long factor = resource_dpi(XResourceManagerString(display)) / BASE_DPI;
    XCloseDisplay(display);
    return factor >= 2 ? static_cast<int>(factor) : 1;
}
