// Tests of the window that keeps the game crisp at a fractional Wayland scale: windows worked out by hand, every scale's window as the library and the compositor make it, and the scale a set of outputs shares.
#include "presentation.hpp"
#include "window_scaling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size)
{
    return out << size.width << "x" << size.height;
}

// The window the compatibility library makes of its SDL12COMPAT_WINDOW_SCALING:
// the text read as a float, times each side, cut to whole pixels.
Size window_made_of(const std::string& setting)
{
    const auto factor = static_cast<float>(std::strtod(setting.c_str(), nullptr));
    return {static_cast<int>(factor * SCREEN_WIDTH), static_cast<int>(factor * SCREEN_HEIGHT)};
}

// The device pixels a compositor gives a window of these logical pixels:
// rounded half away from zero, as the protocol for fractional scales says.
Size device_pixels(Size window, double scale)
{
    return {static_cast<int>(std::lround(window.width * scale)), static_cast<int>(std::lround(window.height * scale))};
}

struct CrispCase {
    const char* name;
    double scale;
    Size window;
    int pixel_size;
    Size device;  // the window's device pixels: the screen enlarged, and one spare column at most
};

void PrintTo(const CrispCase& c, std::ostream* out)
{
    *out << c.name;
}

class CrispWindowAt : public testing::TestWithParam<CrispCase> {};

TEST_P(CrispWindowAt, IsTheSmallestWindowWholePixelsFit)
{
    const CrispCase& c = GetParam();
    const auto window = crisp_window(c.scale);
    ASSERT_TRUE(window) << "no window at scale " << c.scale;
    EXPECT_EQ((Size{window->width, window->height}), c.window);
    EXPECT_EQ(window->pixel_size, c.pixel_size);
    EXPECT_EQ(window_made_of(window->window_scaling), c.window) << "from the setting " << window->window_scaling;
    EXPECT_EQ(device_pixels(c.window, c.scale), c.device);
}

// Worked by hand. At 1.5, 426 logical pixels are 639 device pixels, one
// short of two for each game pixel, and 427 are 640.5, which rounds to 641.
// At 1.75, 274 are 479.5, which rounds to 480. A scale read from an output's
// sizes (1920 device pixels over 1097 logical) is a step of 1/120 off.
INSTANTIATE_TEST_SUITE_P(
    Scales, CrispWindowAt,
    testing::Values(CrispCase{"five_quarters", 1.25, {512, 384}, 2, {640, 480}},
                    CrispCase{"three_halves", 1.5, {427, 320}, 2, {641, 480}},
                    CrispCase{"seven_quarters", 1.75, {366, 274}, 2, {641, 480}},
                    CrispCase{"seven_quarters_from_an_output_of_1920_over_1097", 1920.0 / 1097, {366, 274}, 2, {641, 480}},
                    CrispCase{"five_halves", 2.5, {384, 288}, 3, {960, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole scales need no window of their own: the compositor's enlargement is
// already whole. Below 1 the window would be smaller than the game. At 1.7
// neither side can be exactly two or three device pixels a game pixel (423
// and 424 logical pixels are 719.1 and 720.8; 564 and 565 are 958.8 and
// 960.5), and four would need a window over twice the game's size.
TEST(CrispWindow, IsNoneWhereTheLibraryIsLeftAlone)
{
    for (const double scale : {1.0, 2.0, 3.0, 0.5, 0.0, 1.7}) {
        EXPECT_FALSE(crisp_window(scale)) << "scale " << scale;
    }
}

// Every fractional scale a compositor can give, in steps of 1/120 up to 4:
// each window given is one the library makes from its setting, no smaller
// than the game and at most twice its size, whose device pixels hold the
// screen enlarged by its whole pixel size, with at most one spare column or
// row. Every quarter step gets one.
TEST(CrispWindow, HoldsTheScreenWholeAtEveryScaleItIsGivenFor)
{
    int given = 0;
    int scales = 0;
    for (int steps = 121; steps < 480; ++steps) {
        if (steps % 120 == 0) {
            continue;
        }
        ++scales;
        const double scale = steps / 120.0;
        const auto window = crisp_window(scale);
        if (steps % 30 == 0) {
            EXPECT_TRUE(window) << "no window at the quarter step " << scale;
        }
        if (!window) {
            continue;
        }
        ++given;
        const Size size{window->width, window->height};
        EXPECT_EQ(window_made_of(window->window_scaling), size) << "scale " << scale << ": " << window->window_scaling;
        EXPECT_GE(window->pixel_size, scale);
        EXPECT_TRUE(size.width >= SCREEN_WIDTH && size.height >= SCREEN_HEIGHT && size.width <= 2 * SCREEN_WIDTH &&
                    size.height <= 2 * SCREEN_HEIGHT)
            << "scale " << scale << ": window " << size;
        const Size device = device_pixels(size, scale);
        const int across = device.width - SCREEN_WIDTH * window->pixel_size;
        const int down = device.height - SCREEN_HEIGHT * window->pixel_size;
        EXPECT_TRUE(across >= 0 && down >= 0 && across + down <= 1)
            << "scale " << scale << ": device pixels " << device << " for a pixel size of " << window->pixel_size;
    }
    std::cout << "a crisp window at " << given << " of " << scales << " fractional scales\n";
}

// The window is made for the scale of the output it opens on, which no
// client knows before it opens: only where every output has the same scale
// is that the one. Outputs read a step off one another (1920 device pixels
// over 1097 logical, and 1.75) are at the same scale.
struct OutputsCase {
    const char* name;
    std::vector<double> scales;  // in the compositor's order
    std::optional<double> shared;
};

void PrintTo(const OutputsCase& c, std::ostream* out)
{
    *out << c.name;
}

class SharedScaleOf : public testing::TestWithParam<OutputsCase> {};

TEST_P(SharedScaleOf, IsTheOneEveryOutputHas)
{
    const OutputsCase& c = GetParam();
    EXPECT_EQ(shared_scale(c.scales), c.shared);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SharedScaleOf,
    testing::Values(OutputsCase{"none", {}, std::nullopt}, OutputsCase{"one_whole", {2}, 2.0},
                    OutputsCase{"one_fractional", {1.5}, 1.5}, OutputsCase{"two_alike", {1.5, 1.5}, 1.5},
                    OutputsCase{"alike_a_step_apart_in_their_sizes", {1.75, 1920.0 / 1097}, 1.75},
                    OutputsCase{"fractional_first", {1.5, 1}, std::nullopt},
                    OutputsCase{"whole_first", {1, 1.5}, std::nullopt},
                    OutputsCase{"two_whole", {2, 1}, std::nullopt},
                    OutputsCase{"one_unknown", {1.5, 0}, std::nullopt},
                    OutputsCase{"three_one_apart", {1.5, 1.5, 2}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
