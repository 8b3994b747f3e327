// The game in a real X server, played with real clicks and keys, and every pixel of its window checked.
#include "emulator.hpp"
#include "sdl_library.hpp"
#include "game_process.hpp"
#include "machine_load.hpp"
#include "screens.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The class the game names its window with, as its desktop entry expects.
constexpr const char* WINDOW_CLASS = "noughts";

// How long a click that must change nothing is given to show that it did not.
constexpr auto SETTLE = 300ms;

// ---------------------------------------------------------------------------
// The X server, for what xdotool and import do not offer.

Display* display()
{
    static Display* const opened = XOpenDisplay(nullptr);
    return opened;
}

// An X error about a resource of the game's that has just gone must not end
// the test binary; the call that caused it reports failure instead.
bool x_error_seen = false;
int note_x_error(Display*, XErrorEvent*)
{
    x_error_seen = true;
    return 0;
}

// The X server resets itself whenever its last client leaves, and refuses
// connections while it does; a game connecting just as an xdotool run
// disconnects would find no display. This connection, open from before the
// first game to the end, keeps the server from ever resetting.
class XConnection : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_NE(display(), nullptr) << "no X display: run this under tests/with-x";
        XSetErrorHandler(note_x_error);
        std::cout << "playing " << GAME << " against the pictures in " << PICTURES << "\n";
    }
};

const testing::Environment* const x_connection = testing::AddGlobalTestEnvironment(new XConnection);

// The window manager's request to close a window, as a title bar's close button sends it.
void send_close_request(Window window)
{
    Display* d = display();
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

// Keeps what the window last showed readable after the game has exited: with
// Composite the window draws into a pixmap, and a pixmap named by another
// client outlives the window.
class LastFrame {
public:
    explicit LastFrame(Window window)
    {
        Display* d = display();
        int event_base = 0;
        int error_base = 0;
        if (XCompositeQueryExtension(d, &event_base, &error_base) == False) {
            ADD_FAILURE() << "the X server has no Composite extension";
            return;
        }
        XWindowAttributes attributes;
        XGetWindowAttributes(d, window, &attributes);
        XCompositeRedirectWindow(d, window, CompositeRedirectAutomatic);
        pixmap_ = XCompositeNameWindowPixmap(d, window);
        XSync(d, False);
        // The colour map goes with the game, so read it now. SDL picks a
        // DirectColor visual when there is one, whose pixels are indices into it.
        const Visual* visual = attributes.visual;
        const unsigned long masks[] = {visual->red_mask, visual->green_mask, visual->blue_mask};
        for (int channel = 0; channel < 3; ++channel) {
            Channel& c = channels_[channel];
            c.mask = masks[channel];
            c.shift = std::countr_zero(c.mask);
            const int levels = std::max(2, 1 << std::popcount(c.mask));
            std::vector<XColor> colours(static_cast<std::size_t>(levels));
            for (int i = 0; i < levels; ++i) {
                colours[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i) << c.shift;
            }
            if (visual->c_class == DirectColor) {
                XQueryColors(d, attributes.colormap, colours.data(), levels);
            }
            for (int i = 0; i < levels; ++i) {
                const XColor& colour = colours[static_cast<std::size_t>(i)];
                const unsigned short level =
                    visual->c_class == DirectColor
                        ? (channel == 0 ? colour.red : channel == 1 ? colour.green : colour.blue)
                        : static_cast<unsigned short>(i * 65535 / (levels - 1));
                c.values.push_back(level >> 8);
            }
        }
    }
    ~LastFrame()
    {
        if (pixmap_ != 0) {
            XFreePixmap(display(), pixmap_);
            XSync(display(), False);
        }
    }
    LastFrame(const LastFrame&) = delete;
    LastFrame& operator=(const LastFrame&) = delete;

    std::optional<Picture> read() const
    {
        x_error_seen = false;
        XImage* image = pixmap_ == 0 ? nullptr : XGetImage(display(), pixmap_, 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
        if (image == nullptr || x_error_seen) {
            if (image != nullptr) {
                XDestroyImage(image);
            }
            return std::nullopt;
        }
        Picture picture(WIDTH, HEIGHT);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                int rgb[3];
                for (int channel = 0; channel < 3; ++channel) {
                    const Channel& c = channels_[channel];
                    rgb[channel] = c.values[(pixel & c.mask) >> c.shift];
                }
                picture.at(x, y) = {rgb[0], rgb[1], rgb[2]};
            }
        }
        XDestroyImage(image);
        return picture;
    }

private:
    struct Channel {
        unsigned long mask = 0;
        int shift = 0;
        std::vector<int> values;
    };
    Pixmap pixmap_ = 0;
    Channel channels_[3];
};

// ---------------------------------------------------------------------------
// The game under test.

class GameWindow {
public:
    // Extra settings for the game's environment come as "NAME=value".
    explicit GameWindow(const std::vector<std::string>& settings = {})
        : before_(windows_of_the_class("")), process_(environment_with(settings), "")
    {
        const auto until = Clock::now() + START_DEADLINE;
        while (window_ == 0 && Clock::now() < until && alive()) {
            find_window();
            if (window_ == 0) {
                std::this_thread::sleep_for(20ms);
            }
        }
    }
    ~GameWindow()
    {
        process_.stop();
        // The server frees the window once it has seen the game's connection
        // close; until then the next game could be handed the same window
        // number, which would count as one that was there before it.
        const auto until = Clock::now() + SCREEN_DEADLINE;
        while (window_ != 0 && exists() && Clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
    }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // SDL 2 names the window's process before it maps the window, and may
    // replace that first window with another before the game draws. Only a
    // mapped window of the game's is used, and one that has gone is looked
    // for again, since import, given a window that is not there any more,
    // waits for ever for a click with the whole X server grabbed.
    Window window() const
    {
        if (window_ != 0 && !viewable()) {
            find_window();
        }
        return window_;
    }

    bool viewable() const
    {
        x_error_seen = false;
        XWindowAttributes attributes;
        return XGetWindowAttributes(display(), window_, &attributes) != 0 && !x_error_seen &&
               attributes.map_state == IsViewable;
    }

    bool exists() const
    {
        x_error_seen = false;
        XWindowAttributes attributes;
        return XGetWindowAttributes(display(), window_, &attributes) != 0 && !x_error_seen;
    }

    bool alive() { return process_.alive(); }

    // The wait status once the game has ended within the deadline.
    std::optional<int> wait_for_exit(Clock::duration deadline = SCREEN_DEADLINE)
    {
        return process_.wait_for_exit(deadline);
    }

    // xdotool moves the pointer relative to the window and clicks through
    // XTEST, as a real mouse would.
    void click(int x, int y, int button = 1) const
    {
        xdotool("mousemove --window " + std::to_string(window()) + " " + std::to_string(x) + " " +
                std::to_string(y) + " click " + std::to_string(button));
    }

    // Somewhere on the cell's face; the offset lets a game try its edges too.
    void click_cell(Cell c, int offset = FACE / 2) const { click(c.col * PITCH + offset, c.row * PITCH + offset); }

    // With no window manager the keyboard follows the pointer, so it is put on the window first.
    void press(const std::string& keys) const
    {
        xdotool("mousemove --window " + std::to_string(window()) + " " + std::to_string(WIDTH / 2) + " " + std::to_string(HEIGHT / 2) + " key " + keys);
    }

    void xdotool(const std::string& arguments) const { run(std::string(XDOTOOL) + " " + arguments); }

    void send(int signal_number) const { process_.send(signal_number); }

    std::optional<Picture> screenshot() const
    {
        // The window can still go between the look and the capture.
        const Output shot =
            run("timeout 10 " + std::string(IMPORT) + " -window " + std::to_string(window()) + " -depth 8 ppm:-");
        if (shot.status != 0) {
            return std::nullopt;
        }
        return parse_ppm(shot.text);
    }

private:
    // The test's own environment with the game's drivers, then the case's settings ("NAME=value").
    static std::vector<std::string> environment_with(const std::vector<std::string>& settings)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("SDL_AUDIODRIVER=", 0) != 0) {
                environment.push_back(text);
            }
        }
        // X or nothing: without a usable display SDL would fall back to
        // drawing on the terminal. No sound card here.
        environment.push_back("SDL_VIDEODRIVER=x11");
        environment.push_back("SDL_AUDIODRIVER=dummy");
        environment.insert(environment.end(), settings.begin(), settings.end());
        return environment;
    }

    // The game's window is the one of its class that was not there before it
    // started: other games may share the server, and the window's process id
    // cannot tell them apart everywhere, as the classic SDL 1.2 on 64-bit
    // big-endian machines (s390x) writes a wrong _NET_WM_PID.
    void find_window() const
    {
        for (const Window candidate : windows_of_the_class("--onlyvisible")) {
            if (std::find(before_.begin(), before_.end(), candidate) == before_.end()) {
                window_ = candidate;
                return;
            }
        }
    }

    static std::vector<Window> windows_of_the_class(const std::string& options)
    {
        const Output found =
            run(std::string(XDOTOOL) + " search " + options + " --class '^" + WINDOW_CLASS + "$'");
        std::istringstream lines(found.text);
        std::vector<Window> windows;
        for (Window window = 0; lines >> window;) {
            windows.push_back(window);
        }
        return windows;
    }

    // The windows there before the game, taken before it starts.
    std::vector<Window> before_;
    GameProcess process_;
    mutable Window window_ = 0;
};

bool exited_with_zero(std::optional<int> status)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Polls screenshots until the window shows the expected screen.
testing::AssertionResult screen_becomes(const GameWindow& game, const Picture& expected, const std::string& what,
                                        Clock::duration deadline = SCREEN_DEADLINE)
{
    const auto start = Clock::now();
    std::string last = "no screenshot could be taken";
    do {
        if (const auto shot = game.screenshot()) {
            if (shot->width != expected.width || shot->height != expected.height) {
                last = "the window is " + std::to_string(shot->width) + "x" + std::to_string(shot->height);
                continue;
            }
            const Difference d = compare(*shot, expected);
            if (d.count == 0) {
                return testing::AssertionSuccess();
            }
            last = describe(d);
        }
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() - start < deadline);
    return testing::AssertionFailure() << what << ": not shown within " << milliseconds(deadline) << ": " << last;
}

// For a click that must change nothing: the screen stays as it was.
testing::AssertionResult screen_stays(const GameWindow& game, const Picture& expected, const std::string& what)
{
    const auto until = Clock::now() + SETTLE;
    do {
        const auto shot = game.screenshot();
        if (!shot) {
            return testing::AssertionFailure() << what << ": no screenshot could be taken";
        }
        const Difference d = compare(*shot, expected);
        if (d.count != 0) {
            return testing::AssertionFailure() << what << ": the screen changed: " << describe(d);
        }
    } while (Clock::now() < until);
    return testing::AssertionSuccess();
}

// Waits for the computer's nought: the status back at turn_x, one nought more.
std::optional<Board> wait_for_reply(const GameWindow& game, int noughts_before)
{
    const auto until = Clock::now() + REPLY_DEADLINE;
    while (Clock::now() < until) {
        if (const auto shot = game.screenshot()) {
            const Board board = board_shown(*shot);
            if (shows_at(*shot, asset(&ImageSet::turn_x), PANEL_X, STATUS_Y) && count_of(board, 'o') == noughts_before + 1) {
                return board;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(display(), nullptr) << "no X display: run this under tests/with-x";
        ASSERT_NE(game_.window(), 0u) << "the game's window never appeared";
        ASSERT_TRUE(screen_becomes(game_, opening_screen(), "the opening screen", START_DEADLINE));
    }

    // Clicks a mode button and waits for that mode's new game.
    void start(Mode mode)
    {
        game_.click(PANEL_X + PANEL_WIDTH / 2, mode == Mode::one_player ? BUTTON_1P_Y + 20 : BUTTON_2P_Y + 20);
        ASSERT_TRUE(screen_becomes(game_, playing_screen(mode, EMPTY_BOARD, 'x'), "a new game"));
    }

    void quit_with_escape()
    {
        game_.press("Escape");
        const auto status = game_.wait_for_exit();
        EXPECT_TRUE(exited_with_zero(status)) << "after Escape: " << describe_status(status);
    }

    GameWindow game_;
};

// ---------------------------------------------------------------------------

TEST_F(EndToEnd, OpeningScreenIgnoresAllButTheModeButtons)
{
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display(), game_.window(), &attributes), 0);
    EXPECT_EQ(attributes.width, WIDTH);
    EXPECT_EQ(attributes.height, HEIGHT);
    // The desktop entry's StartupWMClass matches the window to its menu entry.
    XClassHint hint = {};
    ASSERT_NE(XGetClassHint(display(), game_.window(), &hint), 0) << "the window has no WM_CLASS";
    EXPECT_STREQ(hint.res_class, WINDOW_CLASS);
    XFree(hint.res_name);
    XFree(hint.res_class);

    // The title, the status area and the grid before any game.
    game_.click(PANEL_X + 40, 60);
    game_.click(PANEL_X + 40, STATUS_Y + 20);
    game_.click(PANEL_X, BUTTON_1P_Y - 1);
    game_.click(PANEL_X + 79, STATUS_Y);
    game_.click_cell({1, 1});
    game_.click_cell({2, 0}, 0);
    EXPECT_TRUE(screen_stays(game_, opening_screen(), "clicks outside the mode buttons"));
    quit_with_escape();
}

// Each button's whole area, with any mouse button, and switching between modes.
TEST_F(EndToEnd, EachModeButtonShowsItsNewGame)
{
    struct ButtonClick {
        int x;
        int y;
        int button;
        Mode mode;
    };
    const ButtonClick clicks[] = {
        {PANEL_X, BUTTON_1P_Y, 1, Mode::one_player},
        {PANEL_X + 79, BUTTON_2P_Y + 39, 3, Mode::two_player},
        {PANEL_X + 60, BUTTON_2P_Y - 1, 2, Mode::one_player},
        {PANEL_X + 10, BUTTON_2P_Y, 1, Mode::two_player},
    };
    for (const ButtonClick& c : clicks) {
        game_.click(c.x, c.y, c.button);
        EXPECT_TRUE(screen_becomes(game_, playing_screen(c.mode, EMPTY_BOARD, 'x'),
                                   "after button " + std::to_string(c.button) + " at (" + std::to_string(c.x) +
                                       "," + std::to_string(c.y) + ")"));
    }
    quit_with_escape();
}

// A two-player game from its first move to its result, then a fresh game.
struct ScriptedGame {
    const char* name;
    std::vector<Cell> clicks;  // a click on a taken cell must change nothing
    Image result;              // the status picture at the end
    std::vector<Cell> line;    // the winning line, left unshaded
    Cell late_click;           // a grid click after the result, ignored
    Mode next_mode;            // the mode button clicked at the end
};

void PrintTo(const ScriptedGame& game, std::ostream* out)
{
    *out << game.name;
}

class TwoPlayerGame : public EndToEnd, public testing::WithParamInterface<ScriptedGame> {};

TEST_P(TwoPlayerGame, PlaysToItsResultAndAModeClickStartsAfresh)
{
    const ScriptedGame& script = GetParam();
    start(Mode::two_player);
    Board board = EMPTY_BOARD;
    char to_move = 'x';
    // Clicks land at a face's middle, its first pixel and its last.
    const int offsets[] = {FACE / 2, 0, FACE - 1};
    for (std::size_t i = 0; i < script.clicks.size(); ++i) {
        const Cell cell = script.clicks[i];
        game_.click_cell(cell, offsets[i % 3]);
        std::ostringstream what;
        what << "after click " << i + 1 << " at " << cell;
        if (mark(board, cell) != '.') {
            ASSERT_TRUE(screen_stays(game_, playing_screen(Mode::two_player, board, to_move), what.str()));
            continue;
        }
        mark(board, cell) = to_move;
        to_move = to_move == 'x' ? 'o' : 'x';
        const bool last = i + 1 == script.clicks.size();
        const Picture expected =
            last ? result_screen(board, script.result, script.line) : playing_screen(Mode::two_player, board, to_move);
        ASSERT_TRUE(screen_becomes(game_, expected, what.str()));
    }

    game_.click_cell(script.late_click);
    EXPECT_TRUE(screen_stays(game_, result_screen(board, script.result, script.line), "a grid click after the result"));
    start(script.next_mode);
    quit_with_escape();
}

INSTANTIATE_TEST_SUITE_P(
    Games, TwoPlayerGame,
    testing::Values(
        ScriptedGame{"crosses_take_the_top_row",
                     {{0, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 2}},
                     &ImageSet::win_x,
                     {{0, 0}, {0, 1}, {0, 2}},
                     {2, 2},
                     Mode::one_player},
        ScriptedGame{"noughts_take_the_rising_diagonal",
                     {{0, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 0}, {2, 0}},
                     &ImageSet::win_o,
                     {{2, 0}, {1, 1}, {0, 2}},
                     {2, 1},
                     Mode::two_player},
        ScriptedGame{"a_full_board_with_no_line",
                     {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0}, {2, 2}},
                     &ImageSet::win_draw,
                     {},
                     {1, 1},
                     Mode::two_player}),
    [](const auto& info) { return std::string(info.param.name); });

// The computer's first nought is random; the second cross then makes a real
// threat whatever it was, and the computer must block it.
TEST_F(EndToEnd, ComputerBlocksAThreatOfCrosses)
{
    start(Mode::one_player);
    Board board = EMPTY_BOARD;
    mark(board, {0, 0}) = 'x';
    const auto clicked = Clock::now();
    game_.click_cell({0, 0});
    ASSERT_TRUE(screen_becomes(game_, playing_screen(Mode::one_player, board, 'o'),
                               "the cross, while the computer thinks"));
    const auto first = wait_for_reply(game_, 0);
    ASSERT_TRUE(first) << "no nought within " << milliseconds(REPLY_DEADLINE);
    const auto pause = Clock::now() - clicked;
    EXPECT_GE(pause, PAUSE_MIN) << "the reply came after " << milliseconds(pause);
    if (const UpperBounds bounds = upper_bounds(); bounds.hold()) {
        EXPECT_LE(pause, REPLY_LATEST) << "the reply came after " << milliseconds(pause) << ", with " << bounds;
    } else {
        std::cout << "the reply came after " << milliseconds(pause) << ", with " << bounds
                  << ": not held to " << milliseconds(REPLY_LATEST) << "\n";
    }
    EXPECT_EQ(count_of(*first, 'x'), 1) << "board shown: " << *first;
    board = *first;
    ASSERT_TRUE(screen_becomes(game_, playing_screen(Mode::one_player, board, 'x'), "the first reply"));
    const auto nought = static_cast<int>(board.find('o'));
    std::cout << "the computer's first nought is at (" << nought / 3 << "," << nought % 3 << ")\n";

    // Along the top row if the nought is not on it, else down the left column.
    const bool row_free = nought / 3 != 0;
    const Cell second = row_free ? Cell{0, 1} : Cell{1, 0};
    const Cell threat = row_free ? Cell{0, 2} : Cell{2, 0};
    game_.click_cell(second);
    mark(board, second) = 'x';
    const auto reply = wait_for_reply(game_, 1);
    ASSERT_TRUE(reply) << "no second nought within " << milliseconds(REPLY_DEADLINE);
    Board expected = board;
    mark(expected, threat) = 'o';
    EXPECT_EQ(*reply, expected) << "crosses at (0,0) and " << second << " threaten " << threat;
    EXPECT_TRUE(screen_becomes(game_, playing_screen(Mode::one_player, expected, 'x'), "the block"));
    quit_with_escape();
}

// A way to quit given during the computer's pause waits in the queue: the
// game stays up through the pause, draws its reply, and only then ends.
struct QuitRequest {
    const char* name;
    void (*give)(const GameWindow& game);
};

void PrintTo(const QuitRequest& request, std::ostream* out)
{
    *out << request.name;
}

class QuitDuringPause : public EndToEnd, public testing::WithParamInterface<QuitRequest> {};

TEST_P(QuitDuringPause, TakesEffectOnlyAfterTheReplyIsDrawn)
{
    start(Mode::one_player);
    LastFrame frame(game_.window());
    const auto before = frame.read();
    ASSERT_TRUE(before) << "the window's pixmap cannot be read";
    const Difference d = compare(*before, playing_screen(Mode::one_player, EMPTY_BOARD, 'x'));
    ASSERT_EQ(d.count, 0) << "the window's pixmap does not show the new game: " << describe(d);

    const Cell cross{1, 1};
    const auto clicked = Clock::now();
    game_.click_cell(cross);
    GetParam().give(game_);
    EXPECT_TRUE(game_.alive()) << "ended at once: the request was not held back during the pause";
    const auto status = game_.wait_for_exit();
    const auto lasted = Clock::now() - clicked;
    EXPECT_TRUE(exited_with_zero(status)) << describe_status(status);
    EXPECT_GE(lasted, PAUSE_MIN) << "ended " << milliseconds(lasted) << " after the cross";

    const auto last = frame.read();
    ASSERT_TRUE(last) << "the last frame cannot be read";
    Board board = board_shown(*last);
    EXPECT_EQ(mark(board, cross), 'x') << "last frame's board: " << board;
    EXPECT_EQ(count_of(board, 'o'), 1) << "last frame's board: " << board;
    EXPECT_EQ(count_of(board, '.'), 7) << "last frame's board: " << board;
    const Difference shown = compare(*last, playing_screen(Mode::one_player, board, 'x'));
    EXPECT_EQ(shown.count, 0) << "the last frame is not the reply: " << describe(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, QuitDuringPause,
    testing::Values(QuitRequest{"escape", [](const GameWindow& g) { g.press("Escape"); }},
                    QuitRequest{"close_request", [](const GameWindow& g) { send_close_request(g.window()); }},
                    QuitRequest{"sigterm", [](const GameWindow& g) { g.send(SIGTERM); }},
                    QuitRequest{"sigint", [](const GameWindow& g) { g.send(SIGINT); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape with or without modifiers, or the close request, ends the game at once.
class Quitting : public EndToEnd, public testing::WithParamInterface<QuitRequest> {};

TEST_P(Quitting, EndsWithStatusZero)
{
    start(Mode::two_player);
    game_.click_cell({2, 2});
    Board board = EMPTY_BOARD;
    mark(board, {2, 2}) = 'x';
    ASSERT_TRUE(screen_becomes(game_, playing_screen(Mode::two_player, board, 'o'), "a first cross"));
    GetParam().give(game_);
    const auto status = game_.wait_for_exit();
    EXPECT_TRUE(exited_with_zero(status)) << describe_status(status);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Quitting,
    testing::Values(QuitRequest{"escape", [](const GameWindow& g) { g.press("Escape"); }},
                    QuitRequest{"shift_escape", [](const GameWindow& g) { g.press("shift+Escape"); }},
                    QuitRequest{"ctrl_alt_escape", [](const GameWindow& g) { g.press("ctrl+alt+Escape"); }},
                    QuitRequest{"close_request", [](const GameWindow& g) { send_close_request(g.window()); }},
                    QuitRequest{"sigterm", [](const GameWindow& g) { g.send(SIGTERM); }},
                    QuitRequest{"sigint", [](const GameWindow& g) { g.send(SIGINT); }}),
    [](const auto& info) { return std::string(info.param.name); });

// On a large screen the compatibility library scales the window by a whole
// factor when asked to, or when the desktop's GDK_SCALE or Xft.dpi says so, and maps the
// clicks back to the game's own pixels, each a crisp square. The classic SDL
// knows no such setting and keeps the window at the game's size.
struct WindowScale {
    const char* name;
    const char* setting;    // in the game's environment, or empty
    const char* resources;  // the X server's resources while it starts, or empty
};

// The server's resources, as a desktop writes them for its programs, for as
// long as this lives; the other games see none.
class ServerResources {
public:
    explicit ServerResources(const std::string& text)
    {
        if (!text.empty()) {
            XChangeProperty(display(), DefaultRootWindow(display()), XA_RESOURCE_MANAGER, XA_STRING, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text.c_str()),
                            static_cast<int>(text.size()));
            XSync(display(), False);
        }
    }
    ~ServerResources()
    {
        XDeleteProperty(display(), DefaultRootWindow(display()), XA_RESOURCE_MANAGER);
        XSync(display(), False);
    }
    ServerResources(const ServerResources&) = delete;
    ServerResources& operator=(const ServerResources&) = delete;
};

void PrintTo(const WindowScale& scale, std::ostream* out)
{
    *out << scale.name;
}

class ScaledWindow : public testing::TestWithParam<WindowScale> {};

TEST_P(ScaledWindow, PlaysAGameAtTwiceTheSize)
{
    ASSERT_NE(display(), nullptr) << "no X display: run this under tests/with-x";
    constexpr int FACTOR = 2;
    const ServerResources resources(GetParam().resources);
    std::vector<std::string> settings;
    if (*GetParam().setting != '\0') {
        settings.emplace_back(GetParam().setting);
    }
    GameWindow game(settings);
    ASSERT_NE(game.window(), 0u) << "the game's window never appeared";
    std::cout << "on " << sdl_library_name() << "\n";
    if (!sdl_is_compat()) {
        ASSERT_TRUE(screen_becomes(game, opening_screen(), "the opening screen at the game's own size",
                                   START_DEADLINE));
        XWindowAttributes attributes;
        ASSERT_NE(XGetWindowAttributes(display(), game.window(), &attributes), 0);
        EXPECT_EQ(attributes.width, WIDTH);
        EXPECT_EQ(attributes.height, HEIGHT);
        return;
    }
    ASSERT_TRUE(
        screen_becomes(game, scaled(opening_screen(), FACTOR), "the opening screen at twice its size", START_DEADLINE));
    auto click = [&](int x, int y) { game.click(x * FACTOR, y * FACTOR); };
    auto click_cell = [&](Cell c) { click(c.col * PITCH + FACE / 2, c.row * PITCH + FACE / 2); };

    click(PANEL_X + PANEL_WIDTH / 2, BUTTON_2P_Y + 20);
    ASSERT_TRUE(screen_becomes(game, scaled(playing_screen(Mode::two_player, EMPTY_BOARD, 'x'), FACTOR), "a new game"));
    // Crosses down the middle column; the clicks land on the scaled window's
    // cells, so a click mapped back wrongly would mark another cell.
    const Cell moves[] = {{0, 1}, {0, 0}, {1, 1}, {2, 2}, {2, 1}};
    Board board = EMPTY_BOARD;
    char to_move = 'x';
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        click_cell(moves[i]);
        mark(board, moves[i]) = to_move;
        to_move = to_move == 'x' ? 'o' : 'x';
        const bool last = i + 1 == std::size(moves);
        const Picture expected = last ? result_screen(board, &ImageSet::win_x, {{0, 1}, {1, 1}, {2, 1}})
                                      : playing_screen(Mode::two_player, board, to_move);
        std::ostringstream what;
        what << "after the click on " << moves[i];
        ASSERT_TRUE(screen_becomes(game, scaled(expected, FACTOR), what.str()));
    }
    game.press("Escape");
    const auto status = game.wait_for_exit();
    EXPECT_TRUE(exited_with_zero(status)) << "after Escape: " << describe_status(status);
}

INSTANTIATE_TEST_SUITE_P(Settings, ScaledWindow,
                         testing::Values(WindowScale{"the_librarys_own", "SDL12COMPAT_WINDOW_SCALING=2", ""},
                                         WindowScale{"the_desktops_gdk_scale", "GDK_SCALE=2", ""},
                                         WindowScale{"the_desktops_xft_dpi", "", "Xft.dpi:\t192\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
