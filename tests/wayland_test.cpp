// The game in a native Wayland window on a real compositor, at whole and fractional scales, played with real clicks and keys.
#include "emulator.hpp"
#include "game_process.hpp"
#include "screens.hpp"
#include "sdl_library.hpp"
#include "wayland_trace.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

// wayland-session names the compositor and the X server that carries its seat.
const std::string SEAT_DISPLAY = setting("NOUGHTS_SEAT_DISPLAY", "");

void sway(const std::string& command)
{
    run("swaymsg '" + command + "'");
}

// An output's scale and what the game's window is at it: at a whole scale
// the game's own size, the library drawing in as many device pixels; at a
// fractional one a little larger, so that a game pixel is again a whole
// number of device pixels, and one spare column beside the screen.
struct OutputScale {
    const char* name;
    double scale;
    int pixel_size;  // device pixels along a game pixel's side
    int width;       // the window, in logical pixels
    int height;
    const char* buffer;  // the size of the buffer the game draws into
};

void PrintTo(const OutputScale& scale, std::ostream* out)
{
    *out << scale.name;
}

constexpr OutputScale AT_1 = {"x1", 1, 1, WIDTH, HEIGHT, "320x240"};
constexpr OutputScale AT_2 = {"x2", 2, 2, WIDTH, HEIGHT, "640x480"};
constexpr OutputScale AT_3 = {"x3", 3, 3, WIDTH, HEIGHT, "960x720"};
// 427 logical pixels are 640.5 device pixels at 1.5, 366 are 640.5 at 1.75,
// which the compositor and the library round to 641; 274 are 479.5, 480.
constexpr OutputScale AT_1_5 = {"x1_5", 1.5, 2, 427, 320, "641x480"};
constexpr OutputScale AT_1_75 = {"x1_75", 1.75, 2, 366, 274, "641x480"};
// 512 by 384 logical pixels are 640 by 480 device pixels at 1.25.
constexpr OutputScale AT_1_25 = {"x1_25", 1.25, 2, 512, 384, "640x480"};
// What the library makes of the game's own size at 1.5, left alone: each
// game pixel one and a half device pixels.
constexpr OutputScale LEFT_AT_1_5 = {"x1_5_left_alone", 1.5, 0, WIDTH, HEIGHT, ""};

// The session's outputs: one, or two side by side (wayland-session --outputs 2).
const int OUTPUTS = std::atoi(setting("NOUGHTS_OUTPUTS", "1").c_str());
// Each output is this many device pixels across, a window of the seat's X
// server, the second to the right of the first.
constexpr int OUTPUT_DEVICE_WIDTH = 1680;

// Every output at this scale: a number of whole or fractional steps.
void set_scale(double scale)
{
    std::ostringstream command;
    command << "output * scale " << scale;
    sway(command.str());
}

// The pointer and keyboard of the compositor's seat, through its X11 backend's window.
void seat_input(const std::string& arguments)
{
    run("DISPLAY=" + SEAT_DISPLAY + " " + std::string(XDOTOOL) + " " + arguments);
}

// What the compositor knows of a client's window.
struct View {
    std::string shell;
    int width = 0;
    int height = 0;
};

// The number after the first `key` in text from `from` on, before `until`.
long number_after(const std::string& text, const std::string& key, std::size_t from, std::size_t until)
{
    const std::size_t at = text.find(key, from);
    return at == std::string::npos || at >= until ? -1 : number_at(text, at + key.size());
}

std::optional<View> view_of(pid_t pid)
{
    const std::string tree = run("swaymsg -t get_tree").text;
    // A view's rect comes before its process id, its shell after.
    const std::string pid_key = "\"pid\":";
    std::size_t at = tree.find(pid_key);
    while (at != std::string::npos && number_at(tree, at + pid_key.size()) != pid) {
        at = tree.find(pid_key, at + 1);
    }
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t rect = tree.rfind("\"rect\":", at);
    const std::string shell_key = "\"shell\":";
    const std::size_t shell = tree.find(shell_key, at);
    if (rect == std::string::npos || shell == std::string::npos) {
        return std::nullopt;
    }
    View view;
    view.width = static_cast<int>(number_after(tree, "\"width\":", rect, at));
    view.height = static_cast<int>(number_after(tree, "\"height\":", rect, at));
    const std::size_t open = tree.find('"', shell + shell_key.size());
    const std::size_t close = open == std::string::npos ? open : tree.find('"', open + 1);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    view.shell = tree.substr(open + 1, close - open - 1);
    return view;
}

class WaylandGame {
public:
    explicit WaylandGame(const std::vector<std::string>& settings = {}, bool trace = true)
        : folder_(scratch_folder()), err_path_(folder_ + "/stderr"), process_(environment_with(settings, trace), err_path_)
    {
    }
    ~WaylandGame()
    {
        process_.stop();
        // The next game must not find this one's window still there.
        const auto until = Clock::now() + SCREEN_DEADLINE;
        while (view_of(process_.pid()) && Clock::now() < until) {
            std::this_thread::sleep_for(10ms);
        }
        std::remove(err_path_.c_str());
        rmdir(folder_.c_str());
    }
    WaylandGame(const WaylandGame&) = delete;
    WaylandGame& operator=(const WaylandGame&) = delete;

    bool alive() { return process_.alive(); }

    std::optional<int> wait_for_exit(Clock::duration deadline = SCREEN_DEADLINE)
    {
        return process_.wait_for_exit(deadline);
    }

    // The window as the compositor has it, once it is there.
    std::optional<View> wait_for_view()
    {
        const auto until = Clock::now() + START_DEADLINE;
        while (Clock::now() < until && alive()) {
            if (auto view = view_of(process_.pid())) {
                return view;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    std::string err() const
    {
        std::ifstream in(err_path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The size of the buffer last attached to the window's surface, as the
    // client's side of the protocol shows it: "WxH", or empty.
    std::string buffer_size() const { return attached_buffer_size(err()); }

private:
    // A folder of the game's own for its standard error; /tmp if none can be made.
    static std::string scratch_folder()
    {
        char folder[] = "/tmp/noughts-wayland-XXXXXX";
        return mkdtemp(folder) != nullptr ? folder : "/tmp";
    }

    // The test's own environment less any SDL setting and X display, then
    // the game's sound driver, the protocol trace and the case's settings.
    static std::vector<std::string> environment_with(const std::vector<std::string>& settings, bool trace)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            // No X server for the game: its window can only be a Wayland one.
            if (text.rfind("SDL_", 0) != 0 && text.rfind("SDL12COMPAT_", 0) != 0 && text.rfind("DISPLAY=", 0) != 0) {
                environment.push_back(text);
            }
        }
        environment.push_back("SDL_AUDIODRIVER=dummy");
        // The client's side of the protocol, with the buffers it attaches.
        if (trace) {
            environment.push_back("WAYLAND_DEBUG=client");
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        return environment;
    }

    std::string folder_;
    std::string err_path_;
    GameProcess process_;
};

// The window sits at the output's top left (the session's compositor puts it
// there): its logical pixels, at the output's scale, as device pixels, cut
// to the screen's own enlargement. The capture is a logical pixel larger
// than the window, so that rounding never leaves a device pixel of it out.
std::optional<Picture> screenshot(const OutputScale& at, int origin_x = 0)
{
    std::ostringstream command;
    command << "grim -s " << at.scale << " -g '" << origin_x << ",0 " << at.width + 1 << "x" << at.height + 1
            << "' -t ppm -";
    const Output shot = run(command.str());
    const std::optional<Picture> whole = shot.status == 0 ? parse_ppm(shot.text) : std::nullopt;
    const int width = WIDTH * at.pixel_size;
    const int height = HEIGHT * at.pixel_size;
    if (!whole || whole->width < width || whole->height < height) {
        return std::nullopt;
    }
    Picture screen(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            screen.at(x, y) = whole->at(x, y);
        }
    }
    return screen;
}

// How many game pixels are not one uniform square of device pixels.
int uneven_squares(const Picture& shot, int factor)
{
    int uneven = 0;
    for (int y = 0; y + factor <= shot.height; y += factor) {
        for (int x = 0; x + factor <= shot.width; x += factor) {
            bool even = true;
            for (int dy = 0; dy < factor && even; ++dy) {
                for (int dx = 0; dx < factor && even; ++dx) {
                    even = close_enough(shot.at(x + dx, y + dy), shot.at(x, y));
                }
            }
            uneven += even ? 0 : 1;
        }
    }
    return uneven;
}

// One device pixel of each square: the game's own screen, once it is known to be even.
Picture shrunk(const Picture& shot, int factor)
{
    Picture small(shot.width / factor, shot.height / factor);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            small.at(x, y) = shot.at(x * factor, y * factor);
        }
    }
    return small;
}

// Polls screenshots until the window shows the screen enlarged exactly.
testing::AssertionResult screen_becomes(const OutputScale& at, int origin_x, const Picture& expected,
                                        const std::string& what, Clock::duration deadline = SCREEN_DEADLINE)
{
    const int factor = at.pixel_size;
    const Picture big = scaled(expected, factor);
    const auto start = Clock::now();
    std::string last = "no screenshot could be taken";
    do {
        if (const auto shot = screenshot(at, origin_x)) {
            const Difference d = compare(*shot, big);
            if (d.count == 0) {
                return testing::AssertionSuccess();
            }
            last = describe(d) + "; " + std::to_string(uneven_squares(*shot, factor)) + " of " +
                   std::to_string(WIDTH * HEIGHT) + " game pixels are not one uniform square";
        }
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() - start < deadline);
    return testing::AssertionFailure() << what << " at scale " << at.scale << ": not shown within "
                                       << milliseconds(deadline) << ": " << last;
}

// The classic SDL 1.2 has no Wayland at all.
class Wayland : public testing::Test {
protected:
    void SetUp() override
    {
        std::cout << "on " << sdl_library_name() << "\n";
        if (sdl_is_compat() == for_the_classic_library()) {
            GTEST_SKIP() << (sdl_is_compat() ? "a case for the classic SDL 1.2"
                                             : "the classic SDL 1.2 has no Wayland driver");
        }
        ASSERT_FALSE(SEAT_DISPLAY.empty()) << "no compositor: run this under wayland-session";
        // Each case is for sessions of one output or for those of two, which
        // the suite runs this program in once each.
        if (OUTPUTS != outputs()) {
            GTEST_SKIP() << "a case for a session of " << outputs() << " outputs, and this one has " << OUTPUTS;
        }
    }

    virtual int outputs() const { return 1; }
    virtual bool for_the_classic_library() const { return false; }
};

// A game in a window of the compositor's, at a scale: native (xdg_shell) or
// through XWayland.
class PlayingOnWayland : public Wayland {
protected:
    void open_game(const OutputScale& at, const std::vector<std::string>& settings, const std::string& shell)
    {
        set_scale(at.scale);
        open_game_here(at, settings, shell);
    }

    // On the outputs as they are, on the one whose logical pixels start at
    // origin_x and whose window in the seat's X server starts at seat_x.
    void open_game_here(const OutputScale& at, const std::vector<std::string>& settings, const std::string& shell,
                        int origin_x = 0, int seat_x = 0)
    {
        at_ = at;
        origin_x_ = origin_x;
        seat_x_ = seat_x;
        game_.emplace(settings);
        const auto view = game_->wait_for_view();
        ASSERT_TRUE(view) << "the game's window never appeared; its errors: " << game_->err();
        EXPECT_EQ(view->shell, shell) << "the window's kind";
        EXPECT_EQ(view->width, at.width) << "logical width";
        EXPECT_EQ(view->height, at.height) << "logical height";
        const auto shown = screen_becomes(at_, origin_x_, opening_screen(), "the opening screen", START_DEADLINE);
        // An X window's buffers are XWayland's, not the game's.
        if (shell == "xdg_shell") {
            EXPECT_EQ(game_->buffer_size(), at.buffer) << "the buffer the game draws into";
        }
        ASSERT_TRUE(shown);
    }

    // A click on the device pixel (dx, dy) of game pixel (x, y)'s square.
    void click(int x, int y, int dx = 0, int dy = 0) const
    {
        const int size = at_.pixel_size;
        seat_input("mousemove " + std::to_string(seat_x_ + x * size + dx) + " " + std::to_string(y * size + dy) +
                   " click 1");
    }

    // A face's first device pixel and its last, and the middle between them.
    void click_cell(Cell c, int corner) const
    {
        const int left = c.col * PITCH;
        const int top = c.row * PITCH;
        if (corner == 0) {
            click(left, top);
        } else if (corner == 1) {
            click(left + FACE - 1, top + FACE - 1, at_.pixel_size - 1, at_.pixel_size - 1);
        } else {
            click(left + FACE / 2, top + FACE / 2);
        }
    }

    void start(Mode mode) const
    {
        click(PANEL_X + PANEL_WIDTH / 2, mode == Mode::one_player ? BUTTON_1P_Y + 20 : BUTTON_2P_Y + 20);
    }

    void quit_with_escape()
    {
        seat_input("key Escape");
        const auto status = game_->wait_for_exit();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "after Escape: " << describe_status(status);
    }

    // Waits for the computer's nought: the status back at turn_x, one nought more.
    std::optional<Board> wait_for_reply(int noughts_before) const
    {
        const auto until = Clock::now() + REPLY_DEADLINE;
        while (Clock::now() < until) {
            if (const auto shot = screenshot(at_, origin_x_); shot && uneven_squares(*shot, at_.pixel_size) == 0) {
                const Picture small = shrunk(*shot, at_.pixel_size);
                const Board board = board_shown(small);
                if (shows_at(small, asset(&ImageSet::turn_x), PANEL_X, STATUS_Y) && count_of(board, 'o') == noughts_before + 1) {
                    return board;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    testing::AssertionResult becomes(const Picture& expected, const std::string& what) const
    {
        return screen_becomes(at_, origin_x_, expected, what);
    }

    // A two-player game to a win, a click on a taken cell and one after the
    // end, then a game against the computer to its reply, and Escape.
    void play_whole_games()
    {
        start(Mode::two_player);
        ASSERT_TRUE(becomes(playing_screen(Mode::two_player, EMPTY_BOARD, 'x'), "a new game"));
        const Cell clicks[] = {{0, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 2}};
        Board board = EMPTY_BOARD;
        char to_move = 'x';
        for (std::size_t i = 0; i < std::size(clicks); ++i) {
            click_cell(clicks[i], static_cast<int>(i % 3));
            std::ostringstream what;
            what << "after click " << i + 1 << " at " << clicks[i];
            if (mark(board, clicks[i]) == '.') {
                mark(board, clicks[i]) = to_move;
                to_move = to_move == 'x' ? 'o' : 'x';
            }
            const bool last = i + 1 == std::size(clicks);
            const Picture expected = last ? result_screen(board, &ImageSet::win_x, {{0, 0}, {0, 1}, {0, 2}})
                                          : playing_screen(Mode::two_player, board, to_move);
            ASSERT_TRUE(becomes(expected, what.str()));
        }

        start(Mode::one_player);
        ASSERT_TRUE(becomes(playing_screen(Mode::one_player, EMPTY_BOARD, 'x'), "a one-player game"));
        click_cell({1, 1}, 1);
        const auto reply = wait_for_reply(0);
        ASSERT_TRUE(reply) << "no nought within " << milliseconds(REPLY_DEADLINE);
        Board shown = *reply;
        EXPECT_EQ(mark(shown, {1, 1}), 'x') << "board shown: " << shown;
        EXPECT_TRUE(becomes(playing_screen(Mode::one_player, *reply, 'x'), "the reply"));
        quit_with_escape();
    }

    OutputScale at_ = AT_1;
    int origin_x_ = 0;
    int seat_x_ = 0;
    std::optional<WaylandGame> game_;
};

class WaylandAtScale : public PlayingOnWayland, public testing::WithParamInterface<OutputScale> {
protected:
    void SetUp() override
    {
        PlayingOnWayland::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            open_game(GetParam(), {}, "xdg_shell");
        }
    }
};

TEST_P(WaylandAtScale, PlaysWholeGamesCrispWithClicksOnTheirPixels)
{
    play_whole_games();
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandAtScale, testing::Values(AT_1, AT_2, AT_3, AT_1_5, AT_1_75),
                         [](const auto& info) { return std::string(info.param.name); });

// Start-up failures on Wayland end as on X: the one error line, status 1.
// The game's defaults leave a driver the player named as it is, so one that
// cannot start here fails rather than being replaced.
struct FailedStart {
    const char* name;
    const char* setting;
    std::string (*line)();  // the whole line, or empty where only its start is known
};

void PrintTo(const FailedStart& start, std::ostream* out)
{
    *out << start.name;
}

class WaylandStartUp : public Wayland, public testing::WithParamInterface<FailedStart> {};

TEST_P(WaylandStartUp, FailsWithTheOneErrorLine)
{
    WaylandGame game({GetParam().setting}, false);
    const auto status = game.wait_for_exit(START_DEADLINE);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(status);
    const std::string err = game.err();
    const std::string line = GetParam().line();
    if (!line.empty()) {
        EXPECT_EQ(err, line + "\n");
    } else {
        const std::string start = "Error: SDL_Init: ";
        EXPECT_EQ(err.substr(0, start.size()), start) << "standard error: " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "standard error: " << err;
        EXPECT_EQ(err.back(), '\n') << "standard error: " << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WaylandStartUp,
    testing::Values(FailedStart{"unknown_driver", "SDL_VIDEODRIVER=no-such-driver",
                                [] { return "Error: SDL_Init: " + std::string(sdl_library().unknown_video_driver); }},
                    FailedStart{"x11_with_no_x_server", "SDL_VIDEODRIVER=x11", [] { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A scale method the player chose stays theirs: smooth enlarging shows the
// opening screen, softened, in place of the exact enlargement.
TEST_F(Wayland, KeepsTheScaleMethodThePlayerSet)
{
    set_scale(AT_2.scale);
    WaylandGame game({"SDL12COMPAT_SCALE_METHOD=linear"});
    ASSERT_TRUE(game.wait_for_view()) << "the game's window never appeared; its errors: " << game.err();
    const Picture exact = scaled(opening_screen(), AT_2.pixel_size);
    // Until the first frame the window is black, far from the opening screen
    // in most pixels; softened, it differs only along its edges and letters.
    const int most = exact.width * exact.height / 4;
    int differing = -1;
    const auto until = Clock::now() + START_DEADLINE;
    while (Clock::now() < until) {
        if (const auto shot = screenshot(AT_2)) {
            differing = compare(*shot, exact).count;
            if (differing > 0 && differing < most) {
                break;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    std::cout << differing << " of " << exact.width * exact.height << " device pixels differ from the exact enlargement\n";
    EXPECT_GT(differing, 0) << "the player's smooth scaling was replaced";
    EXPECT_LT(differing, most) << "the opening screen was not shown";
    EXPECT_EQ(game.buffer_size(), AT_2.buffer);
}

// A window size the player chose stays theirs at a fractional scale too:
// the game's own size, drawn in the 1.5 times as many device pixels that the
// library makes of it.
TEST_F(Wayland, KeepsTheWindowScalingThePlayerSet)
{
    set_scale(AT_1_5.scale);
    WaylandGame game({"SDL12COMPAT_WINDOW_SCALING=1"});
    const auto view = game.wait_for_view();
    ASSERT_TRUE(view) << "the game's window never appeared; its errors: " << game.err();
    EXPECT_EQ(view->width, WIDTH) << "logical width";
    EXPECT_EQ(view->height, HEIGHT) << "logical height";
    std::string buffer;
    const auto until = Clock::now() + START_DEADLINE;
    while (buffer != "480x360" && Clock::now() < until) {
        buffer = game.buffer_size();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(buffer, "480x360") << "the buffer the game draws into";
}

// With both displays there, the compositor's XWayland and its Wayland socket,
// as on every Wayland desktop, the game asks for the native window, which
// the compositor does not enlarge itself: as crisp as with no X display.
class XWaylandBeside : public PlayingOnWayland, public testing::WithParamInterface<OutputScale> {};

TEST_P(XWaylandBeside, PlaysWholeGamesCrispInANativeWindow)
{
    const std::string x_display = setting("NOUGHTS_XWAYLAND_DISPLAY", "");
    ASSERT_FALSE(x_display.empty()) << "the session has no XWayland";
    open_game(GetParam(), {"DISPLAY=" + x_display}, "xdg_shell");
    if (!HasFatalFailure()) {
        play_whole_games();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, XWaylandBeside, testing::Values(AT_1, AT_1_5, AT_2),
                         [](const auto& info) { return std::string(info.param.name); });

// A driver the player names wins over the game's choice: each plays there.
struct DriverChoice {
    const char* name;
    const char* driver;  // the player's SDL_VIDEODRIVER
    const char* shell;   // the kind of window the compositor then shows
};

void PrintTo(const DriverChoice& choice, std::ostream* out)
{
    *out << choice.name;
}

class BothDisplays : public PlayingOnWayland, public testing::WithParamInterface<DriverChoice> {};

TEST_P(BothDisplays, PlaysInTheDriverThePlayerChose)
{
    const std::string x_display = setting("NOUGHTS_XWAYLAND_DISPLAY", "");
    ASSERT_FALSE(x_display.empty()) << "the session has no XWayland";
    open_game(AT_1, {"DISPLAY=" + x_display, std::string("SDL_VIDEODRIVER=") + GetParam().driver}, GetParam().shell);
    start(Mode::two_player);
    ASSERT_TRUE(becomes(playing_screen(Mode::two_player, EMPTY_BOARD, 'x'), "a new game"));
    click_cell({2, 1}, 2);
    Board board = EMPTY_BOARD;
    mark(board, {2, 1}) = 'x';
    ASSERT_TRUE(becomes(playing_screen(Mode::two_player, board, 'o'), "a cross"));
    quit_with_escape();
}

INSTANTIATE_TEST_SUITE_P(Drivers, BothDisplays,
                         testing::Values(DriverChoice{"wayland", "wayland", "xdg_shell"},
                                         DriverChoice{"x11", "x11", "xwayland"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The classic SDL 1.2 reads SDL_VIDEODRIVER too and knows no Wayland driver:
// the game names none for it, and beside XWayland it opens its X window
// there, as it always has.
class ClassicBesideXWayland : public PlayingOnWayland {
protected:
    bool for_the_classic_library() const override { return true; }
};

TEST_F(ClassicBesideXWayland, OpensItsXWindowThereAndPlays)
{
    const std::string x_display = setting("NOUGHTS_XWAYLAND_DISPLAY", "");
    ASSERT_FALSE(x_display.empty()) << "the session has no XWayland";
    open_game(AT_1, {"DISPLAY=" + x_display}, "xwayland");
    start(Mode::two_player);
    ASSERT_TRUE(becomes(playing_screen(Mode::two_player, EMPTY_BOARD, 'x'), "a new game"));
    click_cell({0, 2}, 1);
    Board board = EMPTY_BOARD;
    mark(board, {0, 2}) = 'x';
    ASSERT_TRUE(becomes(playing_screen(Mode::two_player, board, 'o'), "a cross"));
    quit_with_escape();
}

// Where the library puts a click on a device row of the window, in the
// game's rows. The compositor gives the pointer's place in logical pixels, a
// device row over the scale, in steps of 1/256 (its fixed-point numbers). SDL
// 2 cuts that to a whole logical pixel (pointer_handle_motion in
// src/video/wayland/SDL_waylandevents.c), and so does SDL 3 beneath
// sdl2-compat, which asks it for whole positions (SDL_MOUSE_INTEGER_MODE);
// the renderer then takes it to the buffer's rows and the game's. SDL 2 cuts
// that too (SDL_RendererEventWatch in src/render/SDL_render.c);
// sdl2-compat from 2.32.58 on rounds it (Event3to2 in src/sdl2_compat.c),
// so a click on a game pixel's second half goes to the next.
int library_row(int device_row, const OutputScale& at, int buffer_height)
{
    const double logical = std::round(device_row / at.scale * 256) / 256;
    const double whole = std::floor(logical);
    const double game = whole * buffer_height / at.height / at.pixel_size;
    return static_cast<int>(sdl2_rounds_clicks() ? std::lround(game) : std::floor(game));
}

// What a click on a game row of the panel starts: none above the buttons
// (the title) or below them (the status).
std::optional<Mode> panel_button(int row)
{
    if (row >= BUTTON_1P_Y && row < BUTTON_2P_Y) {
        return Mode::one_player;
    }
    if (row >= BUTTON_2P_Y && row < STATUS_Y) {
        return Mode::two_player;
    }
    return std::nullopt;
}

// A click on the first or the last device row of each button, where it
// borders the title, the other button or the status, starts what the game
// pixel the library reports holds. At a whole scale that is always the game
// pixel under the pointer; at a fractional one the libraries keep the
// pointer only to a whole logical pixel, which can straddle two game pixels,
// and each case says which clicks they move. The pointer goes where
// the compositor puts it for a device pixel of its seat, at a logical
// position that is whole or not (399 device rows down at 1.5 are 266
// logical ones, 397 are 264 and two thirds). Where a library is known to
// put such a click on the next game pixel, the case expects what it does
// and says so.
struct EdgeClick {
    const char* what;
    int row;    // the game row
    bool last;  // its last device row, else its first
};

class ClicksAtScale : public PlayingOnWayland, public testing::WithParamInterface<OutputScale> {
protected:
    // Each click starts the other mode, so that each shows.
    void click_every_edge_of_the_buttons()
    {
        const EdgeClick clicks[] = {
            {"the one-player button's first row", BUTTON_1P_Y, false},
            {"the two-player button's first row", BUTTON_2P_Y, false},
            {"the one-player button's last row", BUTTON_2P_Y - 1, true},
            {"the two-player button's last row", STATUS_Y - 1, true},
        };
        const int buffer_height = HEIGHT * at_.pixel_size;
        std::optional<Mode> shown;
        for (const EdgeClick& c : clicks) {
            const int device_row = c.row * at_.pixel_size + (c.last ? at_.pixel_size - 1 : 0);
            const int reported = library_row(device_row, at_, buffer_height);
            if (reported != c.row) {
                std::cout << sdl_library_name() << " over SDL " << sdl2_beneath().major << "." << sdl2_beneath().minor
                          << "." << sdl2_beneath().patch << " puts a click on device row " << device_row
                          << " of game row " << c.row << " (" << c.what << ") on game row " << reported << "\n";
            }
            shown = panel_button(reported).has_value() ? panel_button(reported) : shown;
            click(PANEL_X + PANEL_WIDTH / 2, c.row, 0, c.last ? at_.pixel_size - 1 : 0);
            const Picture expected = shown ? playing_screen(*shown, EMPTY_BOARD, 'x') : opening_screen();
            ASSERT_TRUE(becomes(expected, std::string("after a click on ") + c.what));
        }
        quit_with_escape();
    }
};

TEST_P(ClicksAtScale, LandWhereTheLibraryMapsThePointer)
{
    open_game(GetParam(), {}, "xdg_shell");
    if (!HasFatalFailure()) {
        click_every_edge_of_the_buttons();
    }
}

// The same in the native window the game takes with XWayland beside.
TEST_P(ClicksAtScale, LandWhereTheLibraryMapsThePointerWithXWaylandBeside)
{
    const std::string x_display = setting("NOUGHTS_XWAYLAND_DISPLAY", "");
    ASSERT_FALSE(x_display.empty()) << "the session has no XWayland";
    open_game(GetParam(), {"DISPLAY=" + x_display}, "xdg_shell");
    if (!HasFatalFailure()) {
        click_every_edge_of_the_buttons();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ClicksAtScale, testing::Values(AT_1, AT_1_25, AT_1_5, AT_1_75, AT_2, AT_3),
                         [](const auto& info) { return std::string(info.param.name); });

// Two outputs of different scales, side by side, the game opened on the
// focused one. No client can know which output its window will open on, so
// the window the game asks for must suit every output that it may: the
// game's own size wherever the outputs' scales differ, which each output of
// a whole scale shows pixel for pixel, and which one of a fractional scale
// enlarges as the library does when left alone. A client sees the outputs
// in the order the compositor lists them, which depends on its version and
// its history (sway 1.7 lists X11-1 first; sway 1.10 lists X11-2 first once
// both have been set up again), so each arrangement comes both ways round.
struct TwoScreens {
    const char* name;
    double first;   // X11-1's scale, on the left
    double second;  // X11-2's, on its right
    int on;         // the output focused, 1 or 2
    OutputScale expected;
    // Whether the library's first frame is drawn at the scale of the output
    // the window opens on. Before the window is shown no client can know
    // that output, and SDL draws its first frame at the highest scale of any
    // output, the next ones at the scale of the output the window is on; the
    // game draws the next one when it is clicked.
    bool first_frame_at_its_scale = true;
};

void PrintTo(const TwoScreens& screens, std::ostream* out)
{
    *out << screens.name;
}

class TwoOutputs : public PlayingOnWayland, public testing::WithParamInterface<TwoScreens> {
protected:
    int outputs() const override { return 2; }

    // The outputs at their scales, the second to the right of the first,
    // and the one the game is to open on focused.
    void arrange(const TwoScreens& screens)
    {
        std::ostringstream first;
        first << "output X11-1 scale " << screens.first << " position 0 0";
        sway(first.str());
        const int second_x = static_cast<int>(std::lround(OUTPUT_DEVICE_WIDTH / screens.first));
        std::ostringstream second;
        second << "output X11-2 scale " << screens.second << " position " << second_x << " 0";
        sway(second.str());
        sway(std::string("focus output X11-") + (screens.on == 1 ? "1" : "2"));
        origin_ = screens.on == 1 ? 0 : second_x;
        seat_ = screens.on == 1 ? 0 : OUTPUT_DEVICE_WIDTH;
    }

    int origin_ = 0;
    int seat_ = 0;
};

TEST_P(TwoOutputs, ShowTheGameAsCrispAsTheOutputItOpensOnAllows)
{
    const TwoScreens& screens = GetParam();
    arrange(screens);
    const OutputScale& at = screens.expected;
    if (at.pixel_size == 0) {
        // Left to the library: the game's own size, in the buffer it makes.
        game_.emplace();
        const auto view = game_->wait_for_view();
        ASSERT_TRUE(view) << "the game's window never appeared; its errors: " << game_->err();
        EXPECT_EQ(view->shell, "xdg_shell");
        EXPECT_EQ(view->width, WIDTH) << "logical width";
        EXPECT_EQ(view->height, HEIGHT) << "logical height";
        std::string buffer;
        const auto until = Clock::now() + START_DEADLINE;
        while (buffer.empty() && Clock::now() < until) {
            buffer = game_->buffer_size();
            std::this_thread::sleep_for(10ms);
        }
        std::cout << "left to the library, the game draws into " << buffer << "\n";
        EXPECT_FALSE(buffer.empty()) << "no buffer attached";
        return;
    }
    // The buffer is the library's to choose (its first at the highest scale
    // of any output, which the compositor shrinks): what is checked is what
    // the output shows, pixel for pixel.
    at_ = at;
    origin_x_ = origin_;
    seat_x_ = seat_;
    game_.emplace();
    const auto view = game_->wait_for_view();
    ASSERT_TRUE(view) << "the game's window never appeared; its errors: " << game_->err();
    EXPECT_EQ(view->shell, "xdg_shell");
    EXPECT_EQ(view->width, at.width) << "logical width";
    EXPECT_EQ(view->height, at.height) << "logical height";
    if (screens.first_frame_at_its_scale) {
        ASSERT_TRUE(screen_becomes(at_, origin_x_, opening_screen(), "the opening screen", START_DEADLINE));
    } else {
        // Shrunk from the first output's scale, it differs from the exact
        // opening screen along its letters, where the black of a window not
        // yet drawn differs in most pixels.
        const Picture exact = scaled(opening_screen(), at.pixel_size);
        const int most = exact.width * exact.height / 4;
        int differing = -1;
        const auto until = Clock::now() + START_DEADLINE;
        while (Clock::now() < until && !(differing >= 0 && differing < most)) {
            std::this_thread::sleep_for(10ms);
            const auto shot = screenshot(at_, origin_x_);
            differing = shot ? compare(*shot, exact).count : -1;
        }
        std::cout << "the library's first frame differs from the exact opening screen in " << differing << " of "
                  << exact.width * exact.height << " device pixels\n";
        ASSERT_TRUE(differing >= 0 && differing < most) << "the opening screen was not shown";
    }
    std::cout << "the game draws into " << game_->buffer_size() << "\n";
    if (!HasFatalFailure()) {
        play_whole_games();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, TwoOutputs,
    testing::Values(TwoScreens{"fractional_left_game_on_whole_right", 1.5, 1, 2, AT_1, false},
                    TwoScreens{"whole_left_game_on_it_fractional_right", 1, 1.5, 1, AT_1, false},
                    TwoScreens{"fractional_left_game_on_double_right", 1.5, 2, 2, AT_2},
                    TwoScreens{"double_left_game_on_it_fractional_right", 2, 1.5, 1, AT_2},
                    TwoScreens{"fractional_left_game_on_it_whole_right", 1.5, 1, 1, LEFT_AT_1_5},
                    TwoScreens{"whole_left_game_on_fractional_right", 1, 1.5, 2, LEFT_AT_1_5},
                    TwoScreens{"alike_game_on_right", 1.5, 1.5, 2, AT_1_5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
