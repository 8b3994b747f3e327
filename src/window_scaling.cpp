// Picks the window that keeps the game crisp on Wayland outputs of one fractional scale, and finds the scale every output shares.
#include "window_scaling.hpp"

#include "presentation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Compositors give fractional scales in steps of 1/120, the unit of the
// Wayland protocol for them; an output's sizes give its scale a little off.
constexpr double SCALE_STEPS = 120;
// The step nearest to a scale read from an output's sizes.
double in_steps(double scale)
{
    return std::round(scale * SCALE_STEPS) / SCALE_STEPS;
}

// A larger window than twice the game's own size on each side is no longer
// the game as it was meant to look: the library's own enlargement is left.
constexpr int MAX_ENLARGEMENT = 2;

// A window of a whole number of logical pixels has as many device pixels as
// that times the scale, rounded half away from zero, as the protocol for
// fractional scales has compositors and clients round them.
int device_pixels(int logical, double scale)
{
    return static_cast<int>(std::lround(logical * scale));
}

// The library fits the screen into the window's device pixels by the
// smaller of the two ratios, centred: it is crisp where that ratio is the
// whole pixel size. Where the device pixels cannot match the screen's on
// both sides, one spare column or row is left black.
bool crisp_at(int width, int height, double scale, int pixel_size)
{
    const int across = device_pixels(width, scale) - SCREEN_WIDTH * pixel_size;
    const int down = device_pixels(height, scale) - SCREEN_HEIGHT * pixel_size;
    return across >= 0 && down >= 0 && across + down <= 1;
}

// The library makes its window (int)(factor * size) on each side, with the
// factor it reads as a float: the text of a factor that gives exactly this
// window, or empty if none does.
std::string factor_for(int width, int height)
{
    const double low = std::max(static_cast<double>(width) / SCREEN_WIDTH, static_cast<double>(height) / SCREEN_HEIGHT);
    const double high =
        std::min(static_cast<double>(width + 1) / SCREEN_WIDTH, static_cast<double>(height + 1) / SCREEN_HEIGHT);
    if (low >= high) {
        return "";
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.6f", (low + high) / 2);
    if (length <= 0 || length >= static_cast<int>(sizeof text)) {
        return "";
    }
    const float read = static_cast<float>(std::strtod(text, nullptr));
    const bool exact = static_cast<int>(read * SCREEN_WIDTH) == width && static_cast<int>(read * SCREEN_HEIGHT) == height;
    return exact ? text : "";
}

// The shortest side of a window, in logical pixels, whose device pixels
// hold `pixels` game pixels of this size.
int shortest_side(int pixels, double scale, int pixel_size)
{
    return static_cast<int>(std::ceil((pixels * pixel_size - 0.5) / scale));
}

bool fits(int width, int height)
{
    return width >= SCREEN_WIDTH && height >= SCREEN_HEIGHT && width <= SCREEN_WIDTH * MAX_ENLARGEMENT &&
           height <= SCREEN_HEIGHT * MAX_ENLARGEMENT;
}

// The window, if any, whose device pixels hold game pixels of this size.
std::optional<CrispWindow> window_of_pixel_size(double scale, int pixel_size)
{
    const int shortest_width = shortest_side(SCREEN_WIDTH, scale, pixel_size);
    const int shortest_height = shortest_side(SCREEN_HEIGHT, scale, pixel_size);
    for (int width = shortest_width; width <= shortest_width + 1; ++width) {
        for (int height = shortest_height; height <= shortest_height + 1; ++height) {
            if (!fits(width, height) || !crisp_at(width, height, scale, pixel_size)) {
                continue;
            }
            if (std::string factor = factor_for(width, height); !factor.empty()) {
                return CrispWindow{factor, width, height, pixel_size};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<CrispWindow> crisp_window(double output_scale)
{
    const double scale = in_steps(output_scale);
    if (scale < 1 || scale == std::floor(scale)) {
        return std::nullopt;
    }
    // The fewest device pixels a game pixel can take in a window no smaller
    // than the game's own size, then more, while the window still fits.
    for (int pixel_size = static_cast<int>(std::ceil(scale));
         fits(shortest_side(SCREEN_WIDTH, scale, pixel_size), shortest_side(SCREEN_HEIGHT, scale, pixel_size));
         ++pixel_size) {
        if (auto window = window_of_pixel_size(scale, pixel_size)) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<double> shared_scale(const std::vector<double>& output_scales)
{
    if (output_scales.empty()) {
        return std::nullopt;
    }
    const double first = in_steps(output_scales.front());
    const bool alike = std::all_of(output_scales.begin(), output_scales.end(),
                                   [first](double scale) { return scale > 0 && in_steps(scale) == first; });
    return alike ? std::optional<double>(first) : std::nullopt;
}
