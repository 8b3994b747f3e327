// The window that keeps the game crisp on Wayland outputs of one fractional scale, the setting that asks the compatibility library for it, and the scale every output shares.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CrispWindow {
    std::string window_scaling;  // SDL12COMPAT_WINDOW_SCALING's value
    int width = 0;               // the window, in the compositor's logical pixels
    int height = 0;
    int pixel_size = 0;  // device pixels along each side of a game pixel
};

// None for a whole scale, where the window of the game's own size is already
// crisp, for a scale below 1, and for one that no window up to twice the
// game's own size on each side makes crisp.
std::optional<CrispWindow> crisp_window(double output_scale);

// The scale every output shares, in the steps of 1/120 that compositors give
// scales in; none where there is no output, where one's scale is unknown or
// where two differ, since a window opens on one that cannot be known first.
std::optional<double> shared_scale(const std::vector<double>& output_scales);
