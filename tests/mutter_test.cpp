// The game in a native window on GNOME's compositor, mutter, at whole and fractional scales: its size, a buffer of the screen's own pixels, and the frame that a client draws itself there, whose title bar moves and closes the window.
#include "emulator.hpp"
#include "game_process.hpp"
#include "screens.hpp"
#include "sdl_library.hpp"
#include "wayland_trace.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace {

// mutter-session names the commands that set its monitor's scale and drive
// its pointer; its monitor is this large, in device pixels.
const std::string SET_SCALE = setting("NOUGHTS_MUTTER_SCALE", "");
const std::string POINTER = setting("NOUGHTS_MUTTER_POINTER", "");
constexpr double MONITOR_WIDTH = 1680;
constexpr double MONITOR_HEIGHT = 1260;
constexpr int LEFT_BUTTON = 272;  // evdev's BTN_LEFT

// A monitor's scale and what the game's window is at it, as on sway: the
// game's own size at a whole scale, a little larger at a fractional one so
// that a game pixel is a whole number of device pixels.
struct MonitorScale {
    const char* name;
    const char* scale;
    const char* surface;  // the game's surface, in logical pixels
    const char* buffer;   // the buffer the game draws into, in device pixels
    double value() const { return std::strtod(scale, nullptr); }
};

void PrintTo(const MonitorScale& scale, std::ostream* out)
{
    *out << scale.name;
}

// Fractional scales come after the whole ones: the compositor's feature for
// them stays on once set, as it does for a player.
constexpr MonitorScale SCALES[] = {
    {"x1", "1", "320x240", "320x240"},
    {"x2", "2", "320x240", "640x480"},
    {"x1_5", "1.5", "427x320", "641x480"},
    {"x1_75", "1.75", "366x274", "641x480"},
};

// The game with the client's side of the protocol traced to a file, the
// library's settings and any X display left out: on a desktop with no X
// server its window can only be a Wayland one.
class TracedGame {
public:
    TracedGame() : folder_(scratch_folder()), trace_path_(folder_ + "/trace"), process_(environment(), trace_path_) {}
    ~TracedGame()
    {
        process_.stop();
        std::remove(trace_path_.c_str());
        rmdir(folder_.c_str());
    }
    TracedGame(const TracedGame&) = delete;
    TracedGame& operator=(const TracedGame&) = delete;

    bool alive() { return process_.alive(); }

    std::optional<int> wait_for_exit() { return process_.wait_for_exit(); }

    std::string trace() const
    {
        std::ifstream in(trace_path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static std::string scratch_folder()
    {
        char folder[] = "/tmp/noughts-mutter-XXXXXX";
        return mkdtemp(folder) != nullptr ? folder : "/tmp";
    }

    static std::vector<std::string> environment()
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("SDL_", 0) != 0 && text.rfind("SDL12COMPAT_", 0) != 0 && text.rfind("DISPLAY=", 0) != 0 &&
                text.rfind("WAYLAND_DEBUG=", 0) != 0) {
                environment.push_back(text);
            }
        }
        environment.emplace_back("SDL_AUDIODRIVER=dummy");
        environment.emplace_back("WAYLAND_DEBUG=client");
        return environment;
    }

    std::string folder_;
    std::string trace_path_;
    GameProcess process_;
};

// What the trace shows of the window, in words for the messages and the log.
std::string described(const std::string& trace)
{
    const TracedFrame frame = traced_frame(trace);
    std::ostringstream text;
    text << "surface " << traced_surface_size(trace) << ", buffer " << attached_buffer_size(trace) << ", "
         << frame.subsurfaces << " frame surfaces (" << frame.drawn << " drawn), window geometry " << frame.x << ","
         << frame.y << " " << frame.width << "x" << frame.height;
    return text.str();
}

// A title bar above the game: frame surfaces drawn, and the window's
// geometry reaching above the game's surface and holding it.
bool has_title_bar(const std::string& trace, long width, long height)
{
    const TracedFrame frame = traced_frame(trace);
    return frame.drawn > 0 && frame.y < 0 && frame.x <= 0 && frame.x + frame.width >= width &&
           frame.y + frame.height >= height;
}

// Where the pointer is on the window, as the client's pointer events last
// told it: the surface it is over and its place there, in logical pixels.
struct PointerSpot {
    std::string surface;
    double x = 0;
    double y = 0;
};

// The last enter or motion of any of the client's pointers after `from`:
// enter(serial, surface, x, y), motion(time, x, y) on the surface entered last.
std::optional<PointerSpot> pointer_after(const std::string& log, std::size_t from)
{
    std::map<std::string, std::string> entered;
    std::optional<PointerSpot> last;
    for (std::size_t at = log.find("wl_pointer"); at != std::string::npos; at = log.find("wl_pointer", at + 1)) {
        const std::string line = text_until(log, at, '\n');
        const std::size_t dot = line.find('.');
        if (dot == std::string::npos) {
            continue;
        }
        const std::string pointer = line.substr(0, dot);
        const std::string event = line.substr(dot + 1);
        PointerSpot spot;
        std::size_t place = std::string::npos;
        if (event.rfind("enter(", 0) == 0) {
            const std::size_t surface = event.find(", ");
            spot.surface = surface == std::string::npos ? "" : text_until(event, surface + 2, ',');
            entered[pointer] = spot.surface;
            place = event.find(", ", surface + 2);
        } else if (event.rfind("motion(", 0) == 0) {
            spot.surface = entered[pointer];
            place = event.find(", ");
        }
        const std::size_t y_at = place == std::string::npos ? place : event.find(", ", place + 2);
        if (y_at != std::string::npos && at >= from) {
            spot.x = std::strtod(event.c_str() + place + 2, nullptr);
            spot.y = std::strtod(event.c_str() + y_at + 2, nullptr);
            last = spot;
        }
    }
    return last;
}

// Whether any of the client's pointers left its surface after `from`.
bool pointer_left_after(const std::string& log, std::size_t from)
{
    for (std::size_t at = log.find("wl_pointer", from); at != std::string::npos; at = log.find("wl_pointer", at + 1)) {
        if (text_until(log, at, '\n').find(".leave(") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What the seat last said it has: wl_seat.capabilities(bits), 1 a pointer.
long seat_capabilities(const std::string& log)
{
    const std::string key = ".capabilities(";
    const std::size_t at = log.rfind(key);
    return at == std::string::npos ? 0 : number_at(log, at + key.size());
}

// A spot on the window's surface, the frame's surfaces placed on it as they are.
struct WindowSpot {
    double x = 0;
    double y = 0;
};

std::optional<WindowSpot> on_window(const std::string& log, const PointerSpot& spot)
{
    if (spot.surface == traced_window(log).surface) {
        return WindowSpot{spot.x, spot.y};
    }
    for (const FrameSurface& surface : traced_frame(log).surfaces) {
        if (surface.surface == spot.surface) {
            return WindowSpot{spot.x + static_cast<double>(surface.x), spot.y + static_cast<double>(surface.y)};
        }
    }
    return std::nullopt;
}

// The title bar: the frame's surface along the top of the window's geometry.
std::string title_bar(const std::string& log)
{
    const TracedFrame frame = traced_frame(log);
    for (const FrameSurface& surface : frame.surfaces) {
        if (surface.x == frame.x && surface.y == frame.y) {
            return surface.surface;
        }
    }
    return "";
}

// The compositor's pointer, driven through mutter-pointer's standard input;
// its events reach the game's trace.
class RemotePointer {
public:
    RemotePointer() : pipe_(popen((POINTER + " >/dev/null").c_str(), "w"))
    {
        // A pointer program that ended must fail the case, not kill the test.
        signal(SIGPIPE, SIG_IGN);
    }
    ~RemotePointer()
    {
        if (pipe_ != nullptr) {
            pclose(pipe_);
        }
    }
    RemotePointer(const RemotePointer&) = delete;
    RemotePointer& operator=(const RemotePointer&) = delete;

    bool send(const std::string& line)
    {
        return pipe_ != nullptr && std::fputs((line + "\n").c_str(), pipe_) >= 0 && std::fflush(pipe_) == 0;
    }

    bool move(double dx, double dy)
    {
        std::ostringstream line;
        line << "move " << dx << " " << dy;
        return send(line.str());
    }

private:
    FILE* pipe_;
};

class Mutter : public testing::TestWithParam<MonitorScale> {
protected:
    void SetUp() override
    {
        std::cout << "on " << sdl_library_name() << "\n";
        if (!sdl_is_compat()) {
            GTEST_SKIP() << "the classic SDL 1.2 has no Wayland driver";
        }
        ASSERT_FALSE(SET_SCALE.empty()) << "no compositor: run this under mutter-session";
    }

    // Waits for the game's window until its buffer is the one expected and
    // its frame has a title bar, or the time is up: the game's trace then.
    std::string open_window(TracedGame& game) const
    {
        const MonitorScale& at = GetParam();
        std::string trace;
        const auto until = Clock::now() + START_DEADLINE;
        do {
            std::this_thread::sleep_for(20ms);
            trace = game.trace();
        } while (game.alive() && Clock::now() < until &&
                 (attached_buffer_size(trace) != at.buffer || !has_title_bar(trace, width(), height())));
        std::cout << "at scale " << at.scale << ": " << described(trace) << "\n";
        return trace;
    }

    static void set_scale()
    {
        // Its messages and then its status come through the pipe.
        const Output scaled = run(SET_SCALE + " " + GetParam().scale + " 2>&1; echo \"status $?\"");
        const std::string ok = "status 0\n";
        ASSERT_TRUE(scaled.text.size() >= ok.size() &&
                    scaled.text.compare(scaled.text.size() - ok.size(), ok.size(), ok) == 0)
            << "the monitor would not take scale " << GetParam().scale << ": " << scaled.text;
    }

    static long width() { return std::stol(GetParam().surface); }
    static long height()
    {
        const std::string surface = GetParam().surface;
        return std::stol(surface.substr(surface.find('x') + 1));
    }
};

// A native toplevel, the buffer of the screen's pixels, and a frame with a
// title bar, which this compositor leaves to the client.
TEST_P(Mutter, OpensANativeWindowCrispWithATitleBar)
{
    const MonitorScale& at = GetParam();
    ASSERT_NO_FATAL_FAILURE(set_scale());
    TracedGame game;
    const std::string trace = open_window(game);

    const TracedWindow window = traced_window(trace);
    ASSERT_FALSE(window.xdg_surface.empty()) << "the game made no xdg_surface; it "
                                             << (game.alive() ? "runs" : "ended") << "; its trace ends:\n"
                                             << trace.substr(trace.size() > 2000 ? trace.size() - 2000 : 0);
    EXPECT_NE(trace.find(window.xdg_surface + ".get_toplevel("), std::string::npos) << "no xdg_toplevel";
    EXPECT_EQ(traced_surface_size(trace), at.surface) << "the game's surface, in logical pixels";
    EXPECT_EQ(attached_buffer_size(trace), at.buffer) << "the buffer the game draws into";
    EXPECT_TRUE(has_title_bar(trace, width(), height())) << "no title bar above the game: " << described(trace);
    EXPECT_TRUE(game.alive()) << "the game ended";
}

// The pointer's spot on the window once an event after `from` tells it.
std::optional<WindowSpot> wait_for_pointer(TracedGame& game, std::size_t from, std::string* trace)
{
    const auto until = Clock::now() + SCREEN_DEADLINE;
    while (Clock::now() < until && game.alive()) {
        *trace = game.trace();
        if (const auto spot = pointer_after(*trace, from)) {
            if (const auto placed = on_window(*trace, *spot)) {
                return placed;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

// Brings the pointer, already on the window, to a spot of it. The
// compositor's motion is not quite the one asked, more so the longer it is,
// so it goes in short steps, each from where the window's events say the
// last got to, none long enough to leave the window.
testing::AssertionResult point_at(RemotePointer& pointer, TracedGame& game, WindowSpot target, std::string* trace,
                                  std::size_t from = 0)
{
    std::optional<WindowSpot> now = wait_for_pointer(game, from, trace);
    constexpr double STEP = 20;
    for (int tries = 0; now && tries < 40; ++tries) {
        if (std::abs(now->x - target.x) <= 2 && std::abs(now->y - target.y) <= 2) {
            return testing::AssertionSuccess();
        }
        const std::size_t from = trace->size();
        pointer.move(std::clamp(target.x - now->x, -STEP, STEP), std::clamp(target.y - now->y, -STEP, STEP));
        now = wait_for_pointer(game, from, trace);
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the pointer did not come to " << target.x << "," << target.y << " on the window";
    if (now) {
        failure << "; it is at " << now->x << "," << now->y;
    }
    return failure;
}

// The title bar as a player uses it: a press on it hands the window to the
// compositor to move with the pointer, and a click on its close button, the
// rightmost, ends the game as a quit does. Where the compositor then puts
// the window is its own affair, which the client never hears of; emulated
// pointer motions racing its move showed it moving the window at times and
// not at others.
TEST_P(Mutter, ItsTitleBarStartsAMoveAndClosesIt)
{
    ASSERT_FALSE(POINTER.empty()) << "no pointer: run this under mutter-session";
    ASSERT_NO_FATAL_FAILURE(set_scale());
    TracedGame game;
    std::string trace = open_window(game);
    ASSERT_TRUE(has_title_bar(trace, width(), height())) << described(trace);
    const TracedFrame frame = traced_frame(trace);
    const std::string bar = title_bar(trace);
    ASSERT_FALSE(bar.empty()) << "no frame surface along the geometry's top: " << described(trace);

    // The seat has a pointer from the remote pointer's first event on.
    RemotePointer pointer;
    ASSERT_TRUE(pointer.move(0, 0));
    const auto until = Clock::now() + START_DEADLINE;
    while ((seat_capabilities(trace) & 1) == 0) {
        ASSERT_LT(Clock::now(), until) << "the seat never got a pointer";
        std::this_thread::sleep_for(10ms);
        trace = game.trace();
    }
    // From the monitor's top left to the middle of the title bar of a window
    // in the monitor's middle, in logical pixels.
    const double scale = GetParam().value();
    const double left = (MONITOR_WIDTH / scale - static_cast<double>(frame.width)) / 2;
    const double top = (MONITOR_HEIGHT / scale - static_cast<double>(frame.height)) / 2;
    const double bar_height = static_cast<double>(-frame.y);
    const WindowSpot bar_middle{static_cast<double>(frame.width) / 2, -bar_height / 2};
    ASSERT_TRUE(pointer.move(-10 * MONITOR_WIDTH, -10 * MONITOR_HEIGHT));
    ASSERT_TRUE(pointer.move(left + bar_middle.x, top + bar_height / 2));
    ASSERT_TRUE(wait_for_pointer(game, 0, &trace)) << "the pointer never came over the window";
    ASSERT_TRUE(point_at(pointer, game, bar_middle, &trace));
    ASSERT_EQ(pointer_after(trace, 0)->surface, bar) << "the pointer is not on the title bar";

    // A press: the client hands the window to the compositor to move.
    const TracedWindow window = traced_window(trace);
    const std::size_t made = trace.find(window.xdg_surface + ".get_toplevel(new id ");
    const std::string toplevel = made == std::string::npos ? "" : text_until(trace, trace.find("new id ", made) + 7, ')');
    const std::size_t pressed = trace.size();
    ASSERT_TRUE(pointer.send("press " + std::to_string(LEFT_BUTTON)));
    const auto drag_until = Clock::now() + SCREEN_DEADLINE;
    while (trace.find(toplevel + ".move(", pressed) == std::string::npos && Clock::now() < drag_until) {
        std::this_thread::sleep_for(10ms);
        trace = game.trace();
    }
    ASSERT_NE(trace.find(toplevel + ".move(", pressed), std::string::npos) << "a press on the title bar began no move";
    // The compositor takes the pointer from the client once it has the
    // move, at once or with the next motion; until then a step of the
    // pointer is the client's motion still.
    for (int steps = 0; !pointer_left_after(trace, pressed) && steps < 20; ++steps) {
        const std::size_t from = trace.size();
        ASSERT_TRUE(pointer.move(1, 0));
        const auto step_until = Clock::now() + SCREEN_DEADLINE;
        while (Clock::now() < step_until && !pointer_left_after(trace, pressed) && !pointer_after(trace, from)) {
            std::this_thread::sleep_for(10ms);
            trace = game.trace();
        }
    }
    ASSERT_TRUE(pointer_left_after(trace, pressed)) << "the compositor never took the pointer for the move";
    ASSERT_TRUE(pointer.send("release " + std::to_string(LEFT_BUTTON)));
    // The client hears of the pointer again once it moves after the move.
    const std::size_t from = trace.size();
    ASSERT_TRUE(pointer.move(1, 1));
    ASSERT_TRUE(wait_for_pointer(game, from, &trace)) << "the pointer was not on the window after the move";
    // The close button, the title bar's rightmost, by its middle.
    ASSERT_TRUE(
        point_at(pointer, game, {static_cast<double>(frame.width) - bar_height / 2, bar_middle.y}, &trace, from));
    ASSERT_TRUE(pointer.send("press " + std::to_string(LEFT_BUTTON)));
    ASSERT_TRUE(pointer.send("release " + std::to_string(LEFT_BUTTON)));
    const auto status = game.wait_for_exit();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "after a click on the close button: " << describe_status(status);
}

INSTANTIATE_TEST_SUITE_P(Scales, Mutter, testing::ValuesIn(SCALES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
