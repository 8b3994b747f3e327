// The real executable in scratch folders: start-up failures, the silent branch, and quitting by signal.
#include "emulator.hpp"
#include "presentation.hpp"
#include "table_entry.hpp"
#include "sdl_library.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Start-up takes tens of milliseconds; the deadline only catches a hang.
constexpr auto EXIT_DEADLINE = 10s;
// How long a started game must keep running, silent, to count as running.
constexpr auto STAYS_UP = 500ms;

// The pictures and sounds in the order the game loads them, with the label
// each failure names, from the game's own tables (the buttons' labels are
// not their file names).
struct Asset {
    std::string file;
    std::string label;
};

template <typename Entry, std::size_t N>
std::vector<Asset> listed(const Entry (&entries)[N])
{
    std::vector<Asset> assets;
    for (const Entry& entry : entries) {
        assets.push_back({file_name(entry.path), entry.label});
    }
    return assets;
}

const std::vector<Asset> PICTURES = listed(IMAGE_ASSETS);
const std::vector<Asset> SOUNDS = listed(SOUND_ASSETS);

const ImageAsset& picture(SDL_Surface* ImageSet::*field)
{
    return picture_entry(field);
}

const SoundAsset& sound(Mix_Chunk* SoundSet::*field)
{
    return sound_entry(field);
}

std::string file_of(const ImageAsset& entry)
{
    return file_name(entry.path);
}

// Short names in test listings rather than the bytes of the record.
void PrintTo(const Asset& asset, std::ostream* out)
{
    *out << asset.file;
}

// Where the libraries part ways, each expectation names the library it holds for.
class LibraryBanner : public testing::Environment {
public:
    void SetUp() override { std::printf("The game runs on %s.\n", sdl_library_name().c_str()); }
};

const testing::Environment* const library_banner = testing::AddGlobalTestEnvironment(new LibraryBanner);

std::string test_name_of(const std::string& file)
{
    std::string name;
    for (const char c : file) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

// A folder of its own for each run, holding a copy of the repo's assets, so
// runs in parallel never see each other's damage.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/noughts-exec-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp " << pattern << ": " << std::strerror(errno);
            return;
        }
        path_ = pattern;
        copy_assets("images", PICTURES);
        copy_assets("sounds", SOUNDS);
    }
    ~ScratchFolder()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path file(const std::string& relative) const { return path_ / relative; }

    void remove(const std::string& relative) const { fs::remove_all(file(relative)); }

    void write(const std::string& relative, const std::string& content) const
    {
        fs::remove_all(file(relative));
        std::ofstream(file(relative), std::ios::binary) << content;
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream in(file(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    void copy_assets(const char* folder, const std::vector<Asset>& assets)
    {
        fs::create_directory(path_ / folder);
        for (const Asset& asset : assets) {
            const fs::path source = fs::path(NOUGHTS_SOURCE_DIR) / folder / asset.file;
            std::error_code error;
            fs::copy_file(source, path_ / folder / asset.file, error);
            if (error) {
                ADD_FAILURE() << "cannot copy the repo's " << folder << "/" << asset.file << ": "
                              << error.message();
            }
        }
    }

    fs::path path_;
};

// Changes to the test's own environment for a child: a value, or nullopt to
// remove the variable.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Both SDL drivers set to their dummies: no display, no sound card.
EnvironmentChanges headless()
{
    return {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
}

// SDL left to find a sound device by itself, with every way it could reach
// one on a developer's machine pointed at nothing, so that no device is
// found anywhere.
EnvironmentChanges no_sound_device(const ScratchFolder& folder)
{
    return {{"SDL_VIDEODRIVER", "dummy"},
            {"SDL_AUDIODRIVER", std::nullopt},
            {"AUDIODEV", folder.file("no-such-device").string()},
            {"PULSE_SERVER", "unix:" + folder.file("no-such-socket").string()}};
}

std::vector<std::string> child_environment(const EnvironmentChanges& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) {
            result.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            result.push_back(name + "=" + *value);
        }
    }
    return result;
}

struct Ending {
    bool timed_out = false;
    int wait_status = 0;
    std::string out;
    std::string err;

    bool exited_with(int code) const
    {
        return !timed_out && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
    }
};

std::string describe(const Ending& ending)
{
    std::ostringstream text;
    if (ending.timed_out) {
        text << "still running after the deadline (killed)";
    } else if (WIFEXITED(ending.wait_status)) {
        text << "exit status " << WEXITSTATUS(ending.wait_status);
    } else if (WIFSIGNALED(ending.wait_status)) {
        text << "killed by signal " << WTERMSIG(ending.wait_status) << " (" << strsignal(WTERMSIG(ending.wait_status))
             << ")";
    }
    text << "\n  stdout: \"" << ending.out << "\"\n  stderr: \"" << ending.err << "\"";
    return text.str();
}

// The game started in a folder, its standard output and error read as they
// come so that neither pipe can fill up and stall it.
class Game {
public:
    Game(const ScratchFolder& folder, const EnvironmentChanges& changes)
    {
        int out_pipe[2];
        int err_pipe[2];
        if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2: " << std::strerror(errno);
            return;
        }
        const std::vector<std::string> environment = child_environment(changes);
        std::vector<char*> envp;
        for (const std::string& entry : environment) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);
        const std::string directory = folder.path().string();
        std::vector<std::string> command = program_command(NOUGHTS_EXECUTABLE);
        std::vector<char*> argv;
        for (std::string& word : command) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (runs_under_emulator() && fs::is_directory(folder.file("images"))) {
            pictures_watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (pictures_watch_ < 0 ||
                inotify_add_watch(pictures_watch_, folder.file("images").c_str(), IN_OPEN) < 0) {
                ADD_FAILURE() << "inotify on " << folder.file("images") << ": " << std::strerror(errno);
            }
        }

        pid_ = fork();
        if (pid_ == 0) {
            // Whoever started the tests may have left SIGINT ignored or
            // signals blocked; SDL keeps an ignored SIGINT ignored, so the
            // game would never see it.
            (void)signal(SIGINT, SIG_DFL);
            (void)signal(SIGTERM, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            dup2(out_pipe[1], STDOUT_FILENO);
            dup2(err_pipe[1], STDERR_FILENO);
            if (chdir(directory.c_str()) == 0) {
                execve(argv[0], argv.data(), envp.data());
            }
            _exit(127);
        }
        close(out_pipe[1]);
        close(err_pipe[1]);
        out_fd_ = out_pipe[0];
        err_fd_ = err_pipe[0];
        if (pid_ < 0) {
            ADD_FAILURE() << "fork: " << std::strerror(errno);
        }
    }

    ~Game()
    {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {out_fd_, err_fd_, pictures_watch_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Reads what the game writes for a while; false once it has ended.
    bool keeps_running_for(Clock::duration span)
    {
        const auto until = Clock::now() + span;
        while (Clock::now() < until) {
            if (!running()) {
                return false;
            }
            drain(10);
        }
        return running();
    }

    // Whether SDL has put in its handlers that turn SIGINT and SIGTERM into a
    // quit event; a signal before that would simply kill the game. An
    // emulator catches every signal itself from its start, to hand each on to
    // the program it runs, so there the caught signals tell nothing of SDL's.
    // The game opening one of its pictures tells instead: it loads them only
    // after SDL_Init, which puts the handlers in.
    bool catches_quit_signals()
    {
        if (runs_under_emulator()) {
            alignas(inotify_event) char events[4096];
            while (read(pictures_watch_, events, sizeof events) > 0) {
                picture_opened_ = true;
            }
            return picture_opened_;
        }
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                const unsigned long long wanted = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
                return (caught & wanted) == wanted;
            }
        }
        return false;
    }

    bool wait_until_catching_quit_signals()
    {
        const auto until = Clock::now() + EXIT_DEADLINE;
        while (Clock::now() < until && running()) {
            if (catches_quit_signals()) {
                return true;
            }
            drain(5);
        }
        return false;
    }

    void send(int signal_number) const { kill(pid_, signal_number); }

    Ending wait_for_end()
    {
        const auto until = Clock::now() + EXIT_DEADLINE;
        while (running() && Clock::now() < until) {
            drain(10);
        }
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &wait_status_, 0);
            ended_ = true;
            ending_.timed_out = true;
        }
        // The pipes close with the process; read what is left up to the end.
        const auto drained_by = Clock::now() + 1s;
        while (drain(100) && Clock::now() < drained_by) {
        }
        ending_.wait_status = wait_status_;
        return ending_;
    }

    const std::string& err_so_far() const { return ending_.err; }
    const std::string& out_so_far() const { return ending_.out; }

private:
    bool running()
    {
        if (ended_ || pid_ <= 0) {
            return false;
        }
        if (waitpid(pid_, &wait_status_, WNOHANG) == pid_) {
            ended_ = true;
        }
        return !ended_;
    }

    // Waits up to timeout_ms for output; false once both pipes are at their end.
    bool drain(int timeout_ms)
    {
        pollfd fds[] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
        int* const owners[] = {&out_fd_, &err_fd_};
        std::string* const sinks[] = {&ending_.out, &ending_.err};
        if (poll(fds, 2, timeout_ms) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) {
                    continue;
                }
                char buffer[4096];
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    close(fds[i].fd);
                    *owners[i] = -1;
                }
            }
        }
        return out_fd_ >= 0 || err_fd_ >= 0;
    }

    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    int pictures_watch_ = -1;
    bool picture_opened_ = false;
    bool ended_ = false;
    int wait_status_ = 0;
    Ending ending_;
};

Ending run_to_end(const ScratchFolder& folder, const EnvironmentChanges& changes)
{
    Game game(folder, changes);
    return game.wait_for_end();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The one line of a start-up failure: the label, then SDL's own words.
testing::AssertionResult fails_naming(const Ending& ending, const std::string& label)
{
    const std::string prefix = "Error: " + label + ": ";
    const bool one_line = ending.err.size() > prefix.size() && ending.err.rfind(prefix, 0) == 0 &&
                          ending.err.find('\n') == ending.err.size() - 1;
    if (ending.exited_with(1) && ending.out.empty() && one_line) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "expected exit status 1 and the single line \"" << prefix
                                       << "<SDL's reason>\"\n  got: " << describe(ending);
}

// ---------------------------------------------------------------------------
// A missing picture or sound: the first one missing, in load order, with
// SDL's words for a file that is not there.

// The line for a missing picture: SDL's own reason, in the words of the
// library it runs on. A missing sound is the mixer's, the same on all.
std::string missing_picture_line(const std::string& label, const std::string& file)
{
    return "Error: " + label + ": " + sdl_missing_file_reason("images/" + file);
}

std::string missing_line(const std::string& folder, const Asset& asset)
{
    return folder == "images" ? missing_picture_line(asset.label, asset.file)
                              : "Error: " + std::string(asset.label) + ": Mix_LoadWAV_RW with NULL src";
}

class MissingPicture : public testing::TestWithParam<Asset> {};

TEST_P(MissingPicture, IsReportedWithItsLabelAndStatusOne)
{
    ScratchFolder folder;
    folder.remove(std::string("images/") + GetParam().file);
    const Ending ending = run_to_end(folder, headless());
    EXPECT_TRUE(ending.exited_with(1)) << describe(ending);
    EXPECT_EQ(ending.err, missing_line("images", GetParam()) + "\n");
    EXPECT_EQ(ending.out, "");
}

INSTANTIATE_TEST_SUITE_P(EachOfTheEleven, MissingPicture, testing::ValuesIn(PICTURES),
                         [](const auto& info) { return test_name_of(info.param.file); });

class MissingSound : public testing::TestWithParam<Asset> {};

TEST_P(MissingSound, IsReportedWithItsLabelAndStatusOne)
{
    ScratchFolder folder;
    folder.remove(std::string("sounds/") + GetParam().file);
    const Ending ending = run_to_end(folder, headless());
    EXPECT_TRUE(ending.exited_with(1)) << describe(ending);
    EXPECT_EQ(ending.err, missing_line("sounds", GetParam()) + "\n");
    EXPECT_EQ(ending.out, "");
}

INSTANTIATE_TEST_SUITE_P(EachOfTheSeven, MissingSound, testing::ValuesIn(SOUNDS),
                         [](const auto& info) { return test_name_of(info.param.file); });

struct SeveralMissing {
    const char* name;
    std::vector<std::string> removed;
    std::string expected_line;
};

void PrintTo(const SeveralMissing& missing, std::ostream* out)
{
    *out << missing.name;
}

class SeveralMissingAssets : public testing::TestWithParam<SeveralMissing> {};

TEST_P(SeveralMissingAssets, OnlyTheFirstInLoadOrderIsReported)
{
    ScratchFolder folder;
    for (const std::string& relative : GetParam().removed) {
        folder.remove(relative);
    }
    const Ending ending = run_to_end(folder, headless());
    EXPECT_TRUE(ending.exited_with(1)) << describe(ending);
    EXPECT_EQ(ending.err, GetParam().expected_line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralMissingAssets,
    testing::Values(
        // Removed out of load order, so a game that reports the last it met fails.
        SeveralMissing{"three_pictures",
                       {picture(&ImageSet::start_2ply).path, picture(&ImageSet::win_o).path,
                        picture(&ImageSet::title).path},
                       missing_picture_line(picture(&ImageSet::title).label, file_of(picture(&ImageSet::title)))},
        SeveralMissing{"every_picture", {"images"},
                       missing_picture_line(picture(&ImageSet::grid).label, file_of(picture(&ImageSet::grid)))},
        SeveralMissing{"a_button_and_every_sound",
                       {"sounds", picture(&ImageSet::start_1ply).path},
                       missing_picture_line(picture(&ImageSet::start_1ply).label,
                                            file_of(picture(&ImageSet::start_1ply)))},
        SeveralMissing{"two_sounds", {sound(&SoundSet::start).path, sound(&SoundSet::badspot).path},
                       "Error: " + std::string(sound(&SoundSet::badspot).label) + ": Mix_LoadWAV_RW with NULL src"},
        SeveralMissing{"every_sound", {"sounds"},
                       "Error: " + std::string(sound(&SoundSet::intro).label) + ": Mix_LoadWAV_RW with NULL src"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each two neighbours in the load order, missing together: the earlier one is
// reported. Between them these pin the whole order, so no two assets can trade
// places unseen, the last picture and the first sound included.
struct Neighbours {
    std::string first;   // relative path of the asset loaded first
    std::string second;  // and of the one loaded right after it
    std::string expected_line;
};

void PrintTo(const Neighbours& pair, std::ostream* out)
{
    *out << pair.first << " and " << pair.second;
}

std::vector<Neighbours> neighbours_in_load_order()
{
    std::vector<std::pair<std::string, Asset>> order;
    for (const Asset& picture : PICTURES) {
        order.emplace_back("images", picture);
    }
    for (const Asset& sound : SOUNDS) {
        order.emplace_back("sounds", sound);
    }
    std::vector<Neighbours> pairs;
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const auto& [folder, asset] = order[i];
        const auto& [next_folder, next_asset] = order[i + 1];
        pairs.push_back({folder + "/" + asset.file, next_folder + "/" + next_asset.file, missing_line(folder, asset)});
    }
    return pairs;
}

class NeighboursMissing : public testing::TestWithParam<Neighbours> {};

TEST_P(NeighboursMissing, TheEarlierIsReported)
{
    ScratchFolder folder;
    folder.remove(GetParam().second);
    folder.remove(GetParam().first);
    const Ending ending = run_to_end(folder, headless());
    EXPECT_TRUE(ending.exited_with(1)) << describe(ending);
    EXPECT_EQ(ending.err, GetParam().expected_line + "\n");
}

INSTANTIATE_TEST_SUITE_P(LoadOrder, NeighboursMissing, testing::ValuesIn(neighbours_in_load_order()),
                         [](const auto& info) {
                             return test_name_of(info.param.first + "_" + info.param.second);
                         });

// A game that has started runs without a word until a signal ends it.
testing::AssertionResult starts_and_keeps_running(Game& game)
{
    if (!game.wait_until_catching_quit_signals()) {
        return testing::AssertionFailure() << "never got as far as SDL's signal handlers: "
                                           << describe(game.wait_for_end());
    }
    if (!game.keeps_running_for(STAYS_UP) || !game.err_so_far().empty() || !game.out_so_far().empty()) {
        return testing::AssertionFailure() << "did not keep running silently for "
                                           << std::chrono::milliseconds(STAYS_UP).count()
                                           << " ms: " << describe(game.wait_for_end());
    }
    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// Damaged files in place of each of the eighteen assets. The classic SDL
// checks every read of a BMP or a WAV, so each of these, down to a picture one
// byte short or a sound cut off halfway through its samples, is refused with
// an error of SDL's own and the game does not start. SDL 2's WAV loader, under
// the compatibility library, takes a sound whose samples stop short (even
// with none at all) and plays what there is: the game then starts as usual.

struct Damage {
    const char* name;
    // Makes the damaged file at a path from the intact content.
    void (*apply)(const ScratchFolder& folder, const std::string& relative, const std::string& intact);
    bool cut_short = false;  // a sound whose samples stop short, which some libraries play
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

// A BMP's file header and info header together.
constexpr std::size_t BMP_HEADERS = 54;

const Damage PICTURE_DAMAGE[] = {
    {"empty_file", [](const ScratchFolder& f, const std::string& p, const std::string&) { f.write(p, ""); }},
    {"header_cut_short",
     [](const ScratchFolder& f, const std::string& p, const std::string& intact) { f.write(p, intact.substr(0, 30)); }},
    {"headers_only",
     [](const ScratchFolder& f, const std::string& p, const std::string& intact) {
         f.write(p, intact.substr(0, BMP_HEADERS));
     }},
    {"half_the_pixels",
     [](const ScratchFolder& f, const std::string& p, const std::string& intact) {
         f.write(p, intact.substr(0, BMP_HEADERS + (intact.size() - BMP_HEADERS) / 2));
     }},
    {"last_byte_missing",
     [](const ScratchFolder& f, const std::string& p, const std::string& intact) {
         f.write(p, intact.substr(0, intact.size() - 1));
     }},
    {"text", [](const ScratchFolder& f, const std::string& p, const std::string&) { f.write(p, "not a picture\n"); }},
    {"a_folder",
     [](const ScratchFolder& f, const std::string& p, const std::string&) {
         f.remove(p);
         fs::create_directory(f.file(p));
     }},
};

// A canonical WAV's RIFF, format and data chunk headers together.
constexpr std::size_t WAV_HEADERS = 44;

const Damage SOUND_DAMAGE[] = {
    {"empty_file", [](const ScratchFolder& f, const std::string& p, const std::string&) { f.write(p, ""); }},
    {"header_cut_short",
     [](const ScratchFolder& f, const std::string& p, const std::string& intact) { f.write(p, intact.substr(0, 20)); }},
    {"headers_only",
     [](const ScratchFolder& f, const std::string& p, const std::string& intact) {
         f.write(p, intact.substr(0, WAV_HEADERS));
     },
     true},
    {"half_the_samples",
     [](const ScratchFolder& f, const std::string& p, const std::string& intact) {
         f.write(p, intact.substr(0, WAV_HEADERS + (intact.size() - WAV_HEADERS) / 2));
     },
     true},
    {"text", [](const ScratchFolder& f, const std::string& p, const std::string&) { f.write(p, "not a sound\n"); }},
    {"a_folder",
     [](const ScratchFolder& f, const std::string& p, const std::string&) {
         f.remove(p);
         fs::create_directory(f.file(p));
     }},
};

using DamageCase = std::tuple<Damage, Asset>;

std::string damage_case_name(const testing::TestParamInfo<DamageCase>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + test_name_of(std::get<1>(info.param).file);
}

// Damages one asset under `subfolder` of a fresh copy and runs the game on it:
// refused with the asset's label, or, where this library plays such a file,
// a game that starts and ends by SIGTERM with status 0.
testing::AssertionResult damaged_asset_handled(const char* subfolder, const DamageCase& damage_case)
{
    const auto& [damage, asset] = damage_case;
    ScratchFolder folder;
    const std::string relative = std::string(subfolder) + "/" + asset.file;
    damage.apply(folder, relative, folder.read(relative));
    if (!(damage.cut_short && sdl_library().plays_short_sounds)) {
        return fails_naming(run_to_end(folder, headless()), asset.label);
    }
    Game game(folder, headless());
    if (testing::AssertionResult started = starts_and_keeps_running(game); !started) {
        return started << " (" << sdl_library_name() << " plays such a file)";
    }
    game.send(SIGTERM);
    const Ending ending = game.wait_for_end();
    if (!ending.exited_with(0)) {
        return testing::AssertionFailure() << "after SIGTERM: " << describe(ending);
    }
    return testing::AssertionSuccess();
}

class DamagedPicture : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPicture, GivesOneErrorLineNamingItsLabel)
{
    EXPECT_TRUE(damaged_asset_handled("images", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPicture,
                         testing::Combine(testing::ValuesIn(PICTURE_DAMAGE), testing::ValuesIn(PICTURES)),
                         damage_case_name);

class DamagedSound : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSound, GivesOneErrorLineNamingItsLabel)
{
    EXPECT_TRUE(damaged_asset_handled("sounds", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSound,
                         testing::Combine(testing::ValuesIn(SOUND_DAMAGE), testing::ValuesIn(SOUNDS)),
                         damage_case_name);

// ---------------------------------------------------------------------------
// The devices. The reasons are each library's own words.

TEST(Devices, NoVideoDeviceIsReportedBySdlInit)
{
    ScratchFolder folder;
    EnvironmentChanges changes = headless();
    changes["SDL_VIDEODRIVER"] = "no-such-driver";
    const Ending ending = run_to_end(folder, changes);
    EXPECT_TRUE(ending.exited_with(1)) << describe(ending);
    EXPECT_EQ(ending.err, "Error: SDL_Init: " + std::string(sdl_library().unknown_video_driver) + "\n")
        << "on " << sdl_library_name();
}

TEST(Devices, NoSoundDeviceIsReportedByTheMixer)
{
    ScratchFolder folder;
    const Ending ending = run_to_end(folder, no_sound_device(folder));
    EXPECT_TRUE(ending.exited_with(1)) << describe(ending);
    EXPECT_EQ(ending.out, "");
    // The sound libraries write their own complaints to standard error while
    // SDL probes them (ALSA's, and PipeWire's client library where SDL 3 is
    // underneath); they are theirs to word. The game's own line is the one
    // line in its format, and it comes last.
    const std::vector<std::string> lines = lines_of(ending.err);
    ASSERT_FALSE(lines.empty()) << describe(ending);
    // SDL 2 tries its sound drivers in turn and reports why the last one,
    // ALSA, could not open the device that AUDIODEV names.
    EXPECT_EQ(lines.back(), "Error: Mix_OpenAudio: " + std::string(sdl_library().no_sound_device)) << "on " << sdl_library_name() << ": "
                                                               << describe(ending);
    std::vector<std::string> game_lines;
    for (const std::string& line : lines) {
        if (line.rfind("Error: ", 0) == 0) {
            game_lines.push_back(line);
        }
    }
    EXPECT_EQ(game_lines.size(), 1u) << "expected one line of the game's own, got " << game_lines.size() << ": "
                                     << describe(ending);
}

// ---------------------------------------------------------------------------
// A game that has started: it runs without a word until a signal ends it.

class QuitSignal : public testing::TestWithParam<int> {};

TEST_P(QuitSignal, EndsAGameWithSoundWithStatusZero)
{
    ScratchFolder folder;
    Game game(folder, headless());
    ASSERT_TRUE(starts_and_keeps_running(game));
    game.send(GetParam());
    const Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited_with(0)) << describe(ending);
    EXPECT_EQ(ending.err, "");
    EXPECT_EQ(ending.out, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

// A plain 24-bit BMP of any size, every pixel one colour.
std::string solid_bmp(int width, int height)
{
    const int row_bytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(row_bytes * height);
    std::string bmp;
    auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            bmp.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    bmp += "BM";
    put(static_cast<std::uint32_t>(BMP_HEADERS) + data_bytes, 4);
    put(0, 4);
    put(static_cast<std::uint32_t>(BMP_HEADERS), 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(data_bytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bmp += "\x50\xa0\xf0";
        }
        bmp.append(static_cast<size_t>(row_bytes - width * 3), '\0');
    }
    return bmp;
}

// Pictures of sizes the layout does not expect are drawn at their own size:
// the opening screen, which draws the grid, the title and both buttons, still
// comes up and runs, whether they are smaller or larger than their places.
struct OddPicture {
    SDL_Surface* ImageSet::*image;
    int width;
    int height;
};

void PrintTo(const OddPicture& odd, std::ostream* out)
{
    *out << file_of(picture(odd.image)) << " " << odd.width << "x" << odd.height;
}

class OddSizedPicture : public testing::TestWithParam<OddPicture> {};

TEST_P(OddSizedPicture, IsDrawnWithoutTrouble)
{
    ScratchFolder folder;
    folder.write(picture(GetParam().image).path, solid_bmp(GetParam().width, GetParam().height));
    Game game(folder, headless());
    ASSERT_TRUE(starts_and_keeps_running(game));
    game.send(SIGTERM);
    const Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited_with(0)) << describe(ending);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OddSizedPicture,
                         testing::Values(OddPicture{&ImageSet::grid, 1, 1}, OddPicture{&ImageSet::grid, 500, 400},
                                         OddPicture{&ImageSet::title, 80, 300},
                                         OddPicture{&ImageSet::start_1ply, 7, 3},
                                         OddPicture{&ImageSet::start_2ply, 400, 200}),
                         [](const auto& info) {
                             return test_name_of(file_of(picture(info.param.image))) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// When SDL's audio subsystem itself will not start, the game plays silently
// and never looks for its sounds. The preload makes SDL_Init refuse audio;
// with no sound device reachable as well, any attempt to open the mixer
// anyway would end the game with an error.
TEST(SilentBranch, RunsWithoutASoundsFolderUntilSigterm)
{
    ScratchFolder folder;
    folder.remove("sounds");
    EnvironmentChanges changes = no_sound_device(folder);
    changes["LD_PRELOAD"] = SILENT_AUDIO_LIBRARY;
    // A sanitized game wants its runtime first among the loaded libraries.
    const char* asan_options = std::getenv("ASAN_OPTIONS");
    changes["ASAN_OPTIONS"] = std::string(asan_options != nullptr ? asan_options : "") + ":verify_asan_link_order=0";
    Game game(folder, changes);
    ASSERT_TRUE(starts_and_keeps_running(game));
    game.send(SIGTERM);
    const Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited_with(0)) << describe(ending);
    EXPECT_EQ(ending.err, "");
    EXPECT_EQ(ending.out, "");
}

// ---------------------------------------------------------------------------
// Fatal start-up errors, many of them and several at once: every run ends
// with status 1 and its one line, never with a crash on the way out. By the
// time a picture or a sound fails, the audio device is open, and SDL 2 under
// the compatibility library has an audio thread running.

TEST(FatalPaths, NeverCrashWhenManyRunAtOnce)
{
    struct Cause {
        const char* asset;
        const char* label;
        bool damaged;  // replaced by text rather than removed
    };
    const Cause causes[] = {
        {picture(&ImageSet::grid).path, picture(&ImageSet::grid).label, false},
        {picture(&ImageSet::start_2ply).path, picture(&ImageSet::start_2ply).label, false},
        {picture(&ImageSet::o).path, picture(&ImageSet::o).label, true},
        {sound(&SoundSet::intro).path, sound(&SoundSet::intro).label, false},
        {sound(&SoundSet::win).path, sound(&SoundSet::win).label, true},
    };
    constexpr int ROUNDS = 40;

    std::vector<std::unique_ptr<ScratchFolder>> folders;
    for (const Cause& cause : causes) {
        folders.push_back(std::make_unique<ScratchFolder>());
        if (cause.damaged) {
            folders.back()->write(cause.asset, "not what it should be\n");
        } else {
            folders.back()->remove(cause.asset);
        }
    }

    int runs = 0;
    int failures = 0;
    std::string first_failure;
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::unique_ptr<Game>> games;
        for (const auto& folder : folders) {
            games.push_back(std::make_unique<Game>(*folder, headless()));
        }
        for (std::size_t i = 0; i < games.size(); ++i) {
            const testing::AssertionResult result = fails_naming(games[i]->wait_for_end(), causes[i].label);
            ++runs;
            if (!result) {
                if (failures++ == 0) {
                    first_failure = std::string(causes[i].asset) + " in round " + std::to_string(round + 1) + ": " +
                                    result.message();
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << failures << " of " << runs << " runs on " << sdl_library_name()
                           << " went wrong; the first, " << first_failure;
}

}  // namespace
