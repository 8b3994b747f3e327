// Tests of the presentation: loading, the fatal line, cues and the drawing primitives on the real screen.
#include "emulator.hpp"
#include "presentation.hpp"
#include "sdl_library.hpp"
#include "seam.hpp"
#include "table_entry.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr Uint32 BLACK = 0x000000;
// A colour no picture needs to have, to tell untouched screen areas apart.
constexpr Uint32 SENTINEL = 0x30c060;

void fill_screen(Uint32 colour)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, colour >> 16, (colour >> 8) & 0xff, colour & 0xff));
    clear_recording();
}

std::string where(int x, int y)
{
    return "at (" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::string hex(Uint32 colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

// Compares the whole screen with a snapshot taken before: pixels for which
// blackened(x, y) holds must now be black, all others unchanged. Reports the
// first few differences.
void expect_only_blackened(const std::vector<Uint32>& before, const std::function<bool(int, int)>& blackened)
{
    int reported = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const Uint32 expected = blackened(x, y) ? BLACK : before[static_cast<size_t>(y) * SCREEN_WIDTH + x];
            const Uint32 actual = screen_colour(x, y);
            if (actual != expected && reported++ < 5) {
                ADD_FAILURE() << where(x, y) << ": expected " << hex(expected) << ", got " << hex(actual);
            }
        }
    }
}

// Whether the screen shows the picture with its top-left corner at (left, top).
void expect_picture_at(const SDL_Surface* picture, int left, int top, const std::string& name)
{
    int reported = 0;
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            const Uint32 expected = picture_colour(picture, x, y);
            const Uint32 actual = screen_colour(left + x, top + y);
            if (!close_colours(expected, actual) && reported++ < 5) {
                ADD_FAILURE() << name << " " << where(left + x, top + y) << ": expected " << hex(expected) << ", got "
                              << hex(actual);
            }
        }
    }
}

TEST(LoadImage, GivesAnAlphaSurfaceOrNull)
{
    SDL_Surface* image = load_image(picture_entry(&ImageSet::title).path);
    ASSERT_NE(nullptr, image) << SDL_GetError();
    EXPECT_EQ(4, image->format->BytesPerPixel);
    EXPECT_NE(0u, image->format->Amask);
    EXPECT_EQ(PANEL_WIDTH, image->w);
    EXPECT_EQ(BUTTON_1P_Y, image->h);
    SDL_FreeSurface(image);

    EXPECT_EQ(nullptr, load_image("images/no-such-picture.bmp"));
    EXPECT_EQ(sdl_missing_file_reason("images/no-such-picture.bmp"), SDL_GetError()) << "on " << sdl_library_name();
    EXPECT_EQ(nullptr, load_image(sound_entry(&SoundSet::x).path)) << "a sound loaded as a picture";
}

TEST(FatalError, PrintsOneLineAndExitsWithOne)
{
    // The threadsafe style starts this program afresh for the child, which an
    // emulated build cannot do: without binfmt_misc the kernel refuses to run
    // it (execv: Exec format error). There the child is forked without exec:
    // it only sets SDL's error and writes one line before _Exit, nothing that
    // waits on the audio thread, which the child does not have.
    GTEST_FLAG_SET(death_test_style, runs_under_emulator() ? "fast" : "threadsafe");
    EXPECT_EXIT(
        {
            SDL_SetError("Couldn't open images/grid.bmp");
            fatal_sdl_error("grid.bmp");
        },
        testing::ExitedWithCode(1), "^Error: grid\\.bmp: Couldn't open images/grid\\.bmp\n$");
}

TEST(PlayCue, UsesChannelZeroOnlyWithAudio)
{
    clear_recording();
    play_cue(sounds.badspot);
    EXPECT_EQ(std::vector<std::string>{"cue badspot"}, recorded_calls)
        << "a cue plays once on channel 0 without a time limit";

    audio_enabled = false;
    clear_recording();
    play_cue(sounds.win);
    audio_enabled = true;
    EXPECT_TRUE(recorded_calls.empty()) << "a cue played without audio: " << recorded_calls.front();
}

// The real mixer, on SDL's dummy sound device: a cue started while another
// still sounds takes its channel, so only the latest one is heard.
TEST(PlayCue, ANewCueCutsOffTheOneStillSounding)
{
    Mix_HaltChannel(-1);
    // The intro lasts far longer than the microseconds between these calls.
    play_cue(sounds.intro);
    ASSERT_EQ(1, Mix_Playing(-1)) << "the intro did not start";
    for (Mix_Chunk* cue : {sounds.x, sounds.o, sounds.win}) {
        play_cue(cue);
        EXPECT_EQ(1, Mix_Playing(-1)) << "channels sounding at once";
        EXPECT_EQ(1, Mix_Playing(0)) << "nothing on channel 0";
        EXPECT_EQ(cue, Mix_GetChunk(0)) << "channel 0 does not play the latest cue";
    }
    Mix_HaltChannel(-1);
}

TEST(StripePanel, BlackensEveryEvenRowOfItsBandOnly)
{
    struct Case {
        int top;
        int bottom;
        const char* expected;
    };
    const Case cases[] = {
        {BUTTON_1P_Y, STATUS_Y - 1, "stripe 120-198"},
        {BUTTON_1P_Y, BUTTON_2P_Y - 1, "stripe 120-158"},
        {BUTTON_2P_Y, STATUS_Y - 1, "stripe 160-198"},
    };
    for (const Case& c : cases) {
        fill_screen(SENTINEL);
        blit_at(images.start_1ply, PANEL_X, BUTTON_1P_Y);
        blit_at(images.start_2ply, PANEL_X, BUTTON_2P_Y);
        const std::vector<Uint32> before = screen_snapshot();
        clear_recording();
        stripe_panel(c.top, c.bottom);
        EXPECT_EQ(std::vector<std::string>{c.expected}, recorded_summary());
        SCOPED_TRACE(c.expected);
        expect_only_blackened(before, [&](int x, int y) {
            return x >= PANEL_X && y >= c.top && y <= c.bottom && (y - c.top) % 2 == 0;
        });
        // The odd last rows of the bands keep the button picture.
        EXPECT_NE(BLACK, screen_colour(PANEL_X + 40, c.bottom));
    }
}

TEST(ShadeCell, BlackensTwoRowsOfThreeOfOneFace)
{
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            fill_screen(SENTINEL);
            blit_at(images.grid, 0, 0);
            blit_at(images.x, cell_to_pixel(col), cell_to_pixel(row));
            const std::vector<Uint32> before = screen_snapshot();
            clear_recording();
            shade_cell(row, col);
            const std::string cell = std::to_string(row) + "," + std::to_string(col);
            EXPECT_EQ(std::vector<std::string>{"shade " + cell}, recorded_summary());
            SCOPED_TRACE("cell " + cell);
            expect_only_blackened(before, [&](int x, int y) {
                const int dx = x - cell_to_pixel(col);
                const int dy = y - cell_to_pixel(row);
                return dx >= 0 && dx < CELL_FACE && dy >= 0 && dy < CELL_FACE && dy % 3 != 2;
            });
            EXPECT_NE(BLACK, screen_colour(cell_to_pixel(col), cell_to_pixel(row) + CELL_FACE - 1))
                << "the face's last row is kept";
        }
    }
}

TEST(BlitAt, DrawsAPictureOfAnySizeAtItsCorner)
{
    fill_screen(SENTINEL);
    clear_recording();
    blit_at(images.win_o, PANEL_X, STATUS_Y);
    EXPECT_EQ(std::vector<std::string>{"blit win_o 240,200"}, recorded_calls);
    expect_picture_at(images.win_o, PANEL_X, STATUS_Y, "win_o");

    // A larger picture than the layout expects is clipped by the window edge.
    fill_screen(SENTINEL);
    SDL_Surface* large = SDL_CreateRGBSurface(SDL_SWSURFACE, 100, 60, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(nullptr, large);
    SDL_FillRect(large, nullptr, SDL_MapRGB(large->format, 0x80, 0x40, 0xf0));
    blit_at(large, 300, 220);
    EXPECT_TRUE(close_colours(0x8040f0, screen_colour(319, 239)));
    EXPECT_TRUE(close_colours(SENTINEL, screen_colour(299, 239)));
    SDL_FreeSurface(large);
}

TEST(Present, FlipsTheScreen)
{
    clear_recording();
    present();
    EXPECT_EQ(std::vector<std::string>{"present"}, recorded_calls);
}

TEST(DrawOpeningScreen, BothButtonsStripedAndNoStatus)
{
    fill_screen(SENTINEL);
    const Uint32 untouched = screen_colour(PANEL_X, STATUS_Y);
    draw_opening_screen();
    const std::vector<std::string> expected = {
        "blit grid 0,0",
        "blit title 240,0",
        "blit start_1ply 240,120",
        "blit start_2ply 240,160",
        "stripe 120-198",
    };
    EXPECT_EQ(expected, recorded_summary());
    expect_picture_at(images.grid, 0, 0, "grid");
    expect_picture_at(images.title, PANEL_X, 0, "title");
    for (int y = BUTTON_1P_Y; y < STATUS_Y; ++y) {
        const bool striped = y % 2 == 0;
        EXPECT_EQ(striped, screen_colour(PANEL_X + 40, y) == BLACK) << "row " << y;
    }
    for (int y = STATUS_Y; y < SCREEN_HEIGHT; ++y) {
        for (int x = PANEL_X; x < SCREEN_WIDTH; ++x) {
            ASSERT_EQ(untouched, screen_colour(x, y)) << "status area drawn " << where(x, y);
        }
    }
}

TEST(DrawNewGameScreen, StripesTheButtonOfTheOtherMode)
{
    struct Case {
        bool one_player;
        const char* stripe;
        int bright_top;
        SDL_Surface* ImageSet::*bright;
    };
    const Case cases[] = {
        {true, "stripe 160-198", BUTTON_1P_Y, &ImageSet::start_1ply},
        {false, "stripe 120-158", BUTTON_2P_Y, &ImageSet::start_2ply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.one_player ? "one player" : "two players");
        // Leftovers of an earlier game: striping everywhere, a shaded cell.
        draw_opening_screen();
        shade_cell(1, 1);
        clear_recording();
        draw_new_game_screen(c.one_player);
        const std::vector<std::string> expected = {
            "blit grid 0,0",
            "blit title 240,0",
            "blit turn_x 240,200",
            "blit start_1ply 240,120",
            "blit start_2ply 240,160",
            c.stripe,
        };
        EXPECT_EQ(expected, recorded_summary());
        expect_picture_at(images.grid, 0, 0, "grid");
        expect_picture_at(images.turn_x, PANEL_X, STATUS_Y, "turn_x");
        expect_picture_at(images.*c.bright, PANEL_X, c.bright_top, "the chosen mode's button");
    }
}

}  // namespace
