// The scale a desktop shows its programs at: an X11 desktop's whole factor, from its Xft.dpi, and every Wayland output's own.
#pragma once

#include <vector>

// 1 where there is no X server, no Xft.dpi or less than twice the base 96.
int x11_desktop_scale();

// What the compositor WAYLAND_DISPLAY names tells before a window opens.
struct WaylandCompositor {
    bool connected = false;
    // Each output's device pixels for each logical pixel, in the order the
    // compositor lists them; 0 for one whose scale cannot be known.
    std::vector<double> output_scales;
    // Whether it draws the frame of a window that asks it to (xdg-decoration).
    bool server_side_frames = false;
};

// Nothing connected where there is no such compositor.
WaylandCompositor wayland_compositor();

// Whether libdecor, which SDL draws a Wayland window's frame with where the
// compositor draws none, is installed with a plugin that draws one.
bool libdecor_draws_frames();
