// The screens the game should show, built from its pictures, comparing a screenshot with them, and the waits for them: shared by the games on X and on Wayland.
#pragma once

#include "presentation.hpp"
#include "surface_pixel.hpp"
#include "table_entry.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Each test program has one source file, which includes this once.
namespace {

// The layout and the pictures' files are the game's own (presentation.hpp).
constexpr int WIDTH = SCREEN_WIDTH;
constexpr int HEIGHT = SCREEN_HEIGHT;
constexpr int PITCH = CELL_PITCH;
constexpr int FACE = CELL_FACE;

// The window is 16 bits deep and the screen 24: every channel loses its low bits.
constexpr int TOLERANCE = 8;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Any change the game makes shows within a few frames; the deadline only
// stops a test that would otherwise wait for ever. On one processor shared
// with forty busy loops, SDL 3 beneath the compatibility libraries took more
// than 5 s to end after a close request.
constexpr auto SCREEN_DEADLINE = 20s;
// Start-up, up to the opening screen, is the slow part: a sanitized build on
// SDL 3 beneath sdl2-compat, on a loaded machine, was seen to need more than
// 5 s. Only a game that never starts waits this long.
constexpr auto START_DEADLINE = 30s;
// The computer's pause is 1000 to 1999 ms. A reply that has not come by the
// deadline never will; one later than REPLY_LATEST on a machine with room
// to spare took too long.
constexpr auto PAUSE_MIN = 1000ms;
constexpr auto REPLY_LATEST = 5s;
constexpr auto REPLY_DEADLINE = 20s;

std::string milliseconds(Clock::duration span)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()) + " ms";
}

// A wait status, or its absence, in words.
std::string describe_status(std::optional<int> status)
{
    if (!status) {
        return "still running";
    }
    if (WIFEXITED(*status)) {
        return "exit status " + std::to_string(WEXITSTATUS(*status));
    }
    return "killed by signal " + std::to_string(WTERMSIG(*status));
}

// The game under test and the pictures it must show: this build's by default;
// the package's tests name the installed game and the source's pictures.
std::string setting(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

const std::string GAME = setting("NOUGHTS_GAME", NOUGHTS_EXECUTABLE);
const std::string PICTURES = setting("NOUGHTS_PICTURES", std::string(NOUGHTS_SOURCE_DIR) + "/images");

// ---------------------------------------------------------------------------
// Pictures.

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

bool close_enough(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= TOLERANCE && std::abs(a.g - b.g) <= TOLERANCE && std::abs(a.b - b.b) <= TOLERANCE;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {}
    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Rgb surface_pixel(const SDL_Surface* surface, int x, int y)
{
    const Uint32 rgb = surface_rgb(surface, x, y);
    return Rgb{static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff)};
}

// One picture of the game's, as ImageSet names it.
using Image = SDL_Surface* ImageSet::*;

// One of the repo's pictures, read with SDL as the game reads it.
const Picture& asset(Image image)
{
    static std::map<std::string, Picture> loaded;
    const std::string name = file_name(picture_entry(image).path);
    auto found = loaded.find(name);
    if (found != loaded.end()) {
        return found->second;
    }
    const std::string path = PICTURES + "/" + name;
    Picture picture;
    if (SDL_Surface* surface = SDL_LoadBMP(path.c_str())) {
        picture = Picture(surface->w, surface->h);
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) {
                picture.at(x, y) = surface_pixel(surface, x, y);
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    } else {
        ADD_FAILURE() << "cannot load " << path << ": " << SDL_GetError();
    }
    return loaded.emplace(name, std::move(picture)).first->second;
}

// ---------------------------------------------------------------------------
// The screens the game should show, put together from its pictures.

struct Cell {
    int row;
    int col;
};

std::ostream& operator<<(std::ostream& out, const Cell& c)
{
    return out << "(" << c.row << "," << c.col << ")";
}

// Row-major, one character a cell: 'x', 'o' or '.'.
using Board = std::string;
constexpr const char* EMPTY_BOARD = ".........";

char& mark(Board& board, Cell c)
{
    return board[static_cast<std::size_t>(c.row * 3 + c.col)];
}

enum class Mode { one_player, two_player };

Image mark_image(char m)
{
    return m == 'x' ? &ImageSet::x : &ImageSet::o;
}

void paste(Picture& screen, const Picture& picture, int left, int top)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            screen.at(left + x, top + y) = picture.at(x, y);
        }
    }
}

void blacken(Picture& screen, int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            screen.at(x, y) = Rgb{};
        }
    }
}

// Every second row of the panel from top to last, starting with top.
void stripe(Picture& screen, int top, int last)
{
    for (int y = top; y <= last; y += STRIPE_PERIOD) {
        blacken(screen, PANEL_X, y, PANEL_WIDTH, 1);
    }
}

// Two rows of every three of a cell's face dark; the face's last row is kept.
void shade(Picture& screen, Cell c)
{
    for (int offset = 0; offset < FACE; offset += SHADE_PERIOD) {
        blacken(screen, c.col * PITCH, c.row * PITCH + offset, FACE, SHADE_BAR);
    }
}

Picture panel_and_board(const Board& board)
{
    Picture screen(WIDTH, HEIGHT);
    paste(screen, asset(&ImageSet::grid), 0, 0);
    paste(screen, asset(&ImageSet::title), PANEL_X, 0);
    paste(screen, asset(&ImageSet::start_1ply), PANEL_X, BUTTON_1P_Y);
    paste(screen, asset(&ImageSet::start_2ply), PANEL_X, BUTTON_2P_Y);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const char m = board[static_cast<std::size_t>(row * 3 + col)];
            if (m != '.') {
                paste(screen, asset(mark_image(m)), col * PITCH, row * PITCH);
            }
        }
    }
    return screen;
}

// Before the first game: no status picture, the area as black as the new window.
Picture opening_screen()
{
    Picture screen = panel_and_board(EMPTY_BOARD);
    stripe(screen, BUTTON_1P_Y, STATUS_Y - 2);
    return screen;
}

// A game in play: the button of the other mode striped, whose turn it is below.
Picture playing_screen(Mode mode, const Board& board, char to_move)
{
    Picture screen = panel_and_board(board);
    paste(screen, asset(to_move == 'x' ? &ImageSet::turn_x : &ImageSet::turn_o), PANEL_X, STATUS_Y);
    if (mode == Mode::one_player) {
        stripe(screen, BUTTON_2P_Y, STATUS_Y - 2);
    } else {
        stripe(screen, BUTTON_1P_Y, BUTTON_2P_Y - 2);
    }
    return screen;
}

// A finished game: every cell off the winning line shaded (all of them for a
// draw) and both buttons striped.
Picture result_screen(const Board& board, Image status, const std::vector<Cell>& line)
{
    Picture screen = panel_and_board(board);
    paste(screen, asset(status), PANEL_X, STATUS_Y);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const bool on_line = std::any_of(line.begin(), line.end(),
                                             [&](const Cell& c) { return c.row == row && c.col == col; });
            if (!on_line) {
                shade(screen, {row, col});
            }
        }
    }
    stripe(screen, BUTTON_1P_Y, STATUS_Y - 2);
    return screen;
}

// A screen as a window scaled up by a whole factor shows it, each pixel a
// square of factor by factor pixels.
Picture scaled(const Picture& picture, int factor)
{
    Picture big(picture.width * factor, picture.height * factor);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            big.at(x, y) = picture.at(x / factor, y / factor);
        }
    }
    return big;
}

// ---------------------------------------------------------------------------
// Comparing a screenshot with what it should show.

struct Difference {
    int count = 0;
    int first_x = -1;
    int first_y = -1;
    Rgb expected;
    Rgb actual;
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
};

// Over the region given, or by default over the whole of the expected picture.
Difference compare(const Picture& actual, const Picture& expected, int left = 0, int top = 0, int width = 0,
                   int height = 0)
{
    width = width > 0 ? width : expected.width;
    height = height > 0 ? height : expected.height;
    Difference d;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (close_enough(actual.at(x, y), expected.at(x, y))) {
                continue;
            }
            if (d.count++ == 0) {
                d.first_x = x;
                d.first_y = y;
                d.expected = expected.at(x, y);
                d.actual = actual.at(x, y);
            }
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x);
            d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

std::string describe(const Difference& d)
{
    std::ostringstream text;
    text << d.count << " pixels differ by more than " << TOLERANCE << " in a channel, within x " << d.left << "-"
         << d.right << ", y " << d.top << "-" << d.bottom << "; first at (" << d.first_x << "," << d.first_y
         << "): expected " << d.expected << ", got " << d.actual;
    return text.str();
}

// ---------------------------------------------------------------------------
// Helper programs.

struct Output {
    int status = -1;
    std::string text;
};

// Runs a shell command line built only from numbers and fixed words.
Output run(const std::string& command)
{
    Output output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.text.append(buffer, got);
    }
    output.status = pclose(pipe);
    return output;
}

// A binary PPM as ImageMagick writes it at 8 bits a channel.
std::optional<Picture> parse_ppm(const std::string& data)
{
    std::istringstream in(data);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const auto offset = static_cast<std::size_t>(in.tellg());
    if (data.size() < offset + static_cast<std::size_t>(width * height * 3)) {
        return std::nullopt;
    }
    Picture picture(width, height);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + offset);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
    return picture;
}

// ---------------------------------------------------------------------------
// Reading the board off a screenshot.

// Whether a screenshot shows a picture, as the game blits it, at left, top.
bool shows_at(const Picture& shot, const Picture& picture, int left, int top)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!close_enough(shot.at(left + x, top + y), picture.at(x, y))) {
                return false;
            }
        }
    }
    return true;
}

// Which mark a cell of a screenshot shows: 'x', 'o', '.' for the bare grid, '?' for none of them.
char mark_shown(const Picture& shot, Cell c)
{
    const int left = c.col * PITCH;
    const int top = c.row * PITCH;
    for (const char candidate : {'x', 'o'}) {
        if (shows_at(shot, asset(mark_image(candidate)), left, top)) {
            return candidate;
        }
    }
    return compare(shot, asset(&ImageSet::grid), left, top, FACE, FACE).count == 0 ? '.' : '?';
}

Board board_shown(const Picture& shot)
{
    Board board = EMPTY_BOARD;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            mark(board, {row, col}) = mark_shown(shot, {row, col});
        }
    }
    return board;
}

int count_of(const Board& board, char m)
{
    return static_cast<int>(std::count(board.begin(), board.end(), m));
}

}  // namespace
