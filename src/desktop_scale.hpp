// The scale a desktop shows its programs at: an X11 desktop's whole factor, from its Xft.dpi, and a Wayland output's own.
#pragma once

// 1 where there is no X server, no Xft.dpi or less than twice the base 96.
int x11_desktop_scale();

// The first output's device pixels for each logical pixel, in the session
// WAYLAND_DISPLAY names; 0 where it cannot be known.
double wayland_output_scale();
