// The game in a native window on GNOME's compositor, mutter, at whole and fractional scales: its size, a buffer of the screen's own pixels, and the frame with a title bar that a client draws itself there.
#include "emulator.hpp"
#include "game_process.hpp"
#include "screens.hpp"
#include "sdl_library.hpp"
#include "wayland_trace.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <thread>

namespace {

// mutter-session names the command that sets its monitor's scale.
const std::string SET_SCALE = setting("NOUGHTS_MUTTER_SCALE", "");

// A monitor's scale and what the game's window is at it, as on sway: the
// game's own size at a whole scale, a little larger at a fractional one so
// that a game pixel is a whole number of device pixels.
struct MonitorScale {
    const char* name;
    const char* scale;
    const char* surface;  // the game's surface, in logical pixels
    const char* buffer;   // the buffer the game draws into, in device pixels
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
};

// A native toplevel, the buffer of the screen's pixels, and a frame with a
// title bar, which this compositor leaves to the client.
TEST_P(Mutter, OpensANativeWindowCrispWithATitleBar)
{
    const MonitorScale& at = GetParam();
    // Its messages and then its status come through the pipe.
    const Output scaled = run(SET_SCALE + " " + at.scale + " 2>&1; echo \"status $?\"");
    const std::string ok = "status 0\n";
    ASSERT_TRUE(scaled.text.size() >= ok.size() && scaled.text.compare(scaled.text.size() - ok.size(), ok.size(), ok) == 0)
        << "the monitor would not take scale " << at.scale << ": " << scaled.text;
    const long width = std::stol(at.surface);
    const long height = std::stol(std::string(at.surface).substr(std::string(at.surface).find('x') + 1));

    TracedGame game;
    std::string trace;
    const auto until = Clock::now() + START_DEADLINE;
    do {
        std::this_thread::sleep_for(20ms);
        trace = game.trace();
    } while (game.alive() && Clock::now() < until &&
             (attached_buffer_size(trace) != at.buffer || !has_title_bar(trace, width, height)));
    std::cout << "at scale " << at.scale << ": " << described(trace) << "\n";

    const TracedWindow window = traced_window(trace);
    ASSERT_FALSE(window.xdg_surface.empty()) << "the game made no xdg_surface; it "
                                             << (game.alive() ? "runs" : "ended") << "; its trace ends:\n"
                                             << trace.substr(trace.size() > 2000 ? trace.size() - 2000 : 0);
    EXPECT_NE(trace.find(window.xdg_surface + ".get_toplevel("), std::string::npos) << "no xdg_toplevel";
    EXPECT_EQ(traced_surface_size(trace), at.surface) << "the game's surface, in logical pixels";
    EXPECT_EQ(attached_buffer_size(trace), at.buffer) << "the buffer the game draws into";
    EXPECT_TRUE(has_title_bar(trace, width, height)) << "no title bar above the game: " << described(trace);
    EXPECT_TRUE(game.alive()) << "the game ended";
}

INSTANTIATE_TEST_SUITE_P(Scales, Mutter, testing::ValuesIn(SCALES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
