// The game's hot operations in-process, each beside the plain SDL work it cannot do without.
#include "game.hpp"
#include "presentation.hpp"
#include "rules.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::int32_t E = CELL_EMPTY;
constexpr std::int32_t X = MARK_X;
constexpr std::int32_t O = MARK_O;

struct NamedBoard {
    const char* name;
    Board board;
};

// The scan order decides the cost: a line found first, one found last, and
// none at all on an empty and on a full board.
const NamedBoard WINNER_BOARDS[] = {
    {"empty", {{{E, E, E}, {E, E, E}, {E, E, E}}}},
    {"first_row", {{{X, X, X}, {O, O, E}, {E, E, E}}}},
    {"rising_diagonal", {{{X, X, O}, {X, O, E}, {O, E, E}}}},
    {"full_draw", {{{X, O, X}, {X, O, O}, {O, X, X}}}},
};

// Every board has an empty cell and no line, as the computer's turn needs.
// The nearly full one makes the random pick retry most.
const NamedBoard REPLY_BOARDS[] = {
    {"after_first_cross", {{{E, E, E}, {E, X, E}, {E, E, E}}}},
    {"must_block", {{{X, X, E}, {E, O, E}, {E, E, E}}}},
    {"can_win", {{{X, X, O}, {E, O, E}, {E, E, X}}}},
    {"two_left", {{{X, O, X}, {X, O, E}, {O, X, E}}}},
};

// Eight moves of a drawn game: no line ever forms, and the ninth move, the
// one that would end the game, is never played.
constexpr Cell OPEN_MOVES[] = {
    {0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0},
};

// Surfaces in the screen's own format: the cheapest blit SDL has.
struct PlainPictures {
    SDL_Surface* grid;
    SDL_Surface* cell;
    SDL_Surface* title;
    SDL_Surface* band;
};
PlainPictures plain = {};

SDL_Surface* plain_surface(int width, int height)
{
    const SDL_PixelFormat* format = screen->format;
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format->BitsPerPixel,
                                                format->Rmask, format->Gmask, format->Bmask, 0);
    if (surface == nullptr) {
        fatal_sdl_error("SDL_CreateRGBSurface");
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 180, 40));
    return surface;
}

void plain_blit(SDL_Surface* surface, int x, int y)
{
    SDL_Rect rect = {};
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    SDL_BlitSurface(surface, nullptr, screen, &rect);
}

void plain_fill(int x, int y, int w, int h, Uint32 colour)
{
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    rect.w = static_cast<Uint16>(w);
    rect.h = static_cast<Uint16>(h);
    SDL_FillRect(screen, &rect, colour);
}

// The same pictures as the game's, converted without an alpha channel, for a
// comparison with the game's run-length encoded pictures with alpha.
ImageSet opaque_images = {};

SDL_Surface* load_opaque(const char* path)
{
    SDL_Surface* loaded = SDL_LoadBMP(path);
    if (loaded == nullptr) {
        return nullptr;
    }
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

void load_opaque_images()
{
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        opaque_images.*asset.field = load_opaque(asset.path);
        if (opaque_images.*asset.field == nullptr) {
            fatal_sdl_error(asset.label);
        }
    }
}

void bm_check_winner(benchmark::State& state, const Board& board)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(check_winner(board));
    }
}

void bm_choose_computer_move(benchmark::State& state, const Board& board)
{
    // A fixed seed keeps the random pick's retries the same from run to run.
    std::srand(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(choose_computer_move(board));
    }
}

void play_open_moves(benchmark::State& state)
{
    std::size_t next = std::size(OPEN_MOVES);
    for (auto _ : state) {
        if (next == std::size(OPEN_MOVES)) {
            state.PauseTiming();
            start_new_game(0);
            next = 0;
            state.ResumeTiming();
        }
        handle_grid_click(OPEN_MOVES[next].row, OPEN_MOVES[next].col);
        ++next;
    }
    if (game.game_over != 0 || game.one_player != 0) {
        state.SkipWithError("the moves ended the game or left two-player mode");
    }
}

void bm_two_player_click(benchmark::State& state)
{
    play_open_moves(state);
}

void bm_two_player_click_opaque(benchmark::State& state)
{
    const ImageSet game_images = images;
    images = opaque_images;
    play_open_moves(state);
    images = game_images;
}

// What a click that neither wins nor fills the board must do: the mark,
// the next turn's picture, and the game's two presents.
void bm_two_player_click_floor(benchmark::State& state)
{
    std::size_t next = 0;
    for (auto _ : state) {
        const Cell cell = OPEN_MOVES[next];
        plain_blit(plain.cell, cell_to_pixel(cell.col), cell_to_pixel(cell.row));
        plain_blit(plain.band, PANEL_X, STATUS_Y);
        SDL_Flip(screen);
        SDL_Flip(screen);
        next = (next + 1) % std::size(OPEN_MOVES);
    }
}

void bm_new_game_screen(benchmark::State& state)
{
    for (auto _ : state) {
        draw_new_game_screen(false);
        present();
    }
}

void bm_new_game_screen_opaque(benchmark::State& state)
{
    const ImageSet game_images = images;
    images = opaque_images;
    bm_new_game_screen(state);
    images = game_images;
}

// The grid, the title, three panel bands, a 40-row band striped every
// second row, and one present.
void bm_new_game_screen_floor(benchmark::State& state)
{
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    for (auto _ : state) {
        plain_blit(plain.grid, 0, 0);
        plain_blit(plain.title, PANEL_X, 0);
        plain_blit(plain.band, PANEL_X, STATUS_Y);
        plain_blit(plain.band, PANEL_X, BUTTON_1P_Y);
        plain_blit(plain.band, PANEL_X, BUTTON_2P_Y);
        for (int y = BUTTON_1P_Y; y < BUTTON_2P_Y; y += STRIPE_PERIOD) {
            plain_fill(PANEL_X, y, PANEL_WIDTH, 1, black);
        }
        SDL_Flip(screen);
    }
}

// The start-up's loading steps store into the game's globals once; these
// repeat the same calls per table entry and free each result again.
bool load_game_pictures()
{
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        SDL_Surface* image = load_image(asset.path);
        if (image == nullptr) {
            return false;
        }
        SDL_FreeSurface(image);
    }
    return true;
}

bool load_game_sounds()
{
    for (const SoundAsset& asset : SOUND_ASSETS) {
        Mix_Chunk* chunk = load_sound(asset.path);
        if (chunk == nullptr) {
            return false;
        }
        Mix_FreeChunk(chunk);
    }
    return true;
}

bool load_plain_pictures()
{
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        SDL_Surface* image = SDL_LoadBMP(asset.path);
        if (image == nullptr) {
            return false;
        }
        SDL_FreeSurface(image);
    }
    return true;
}

bool load_opaque_pictures()
{
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        SDL_Surface* image = load_opaque(asset.path);
        if (image == nullptr) {
            return false;
        }
        SDL_FreeSurface(image);
    }
    return true;
}

bool load_plain_sounds()
{
    for (const SoundAsset& asset : SOUND_ASSETS) {
        Mix_Chunk* chunk = Mix_LoadWAV(asset.path);
        if (chunk == nullptr) {
            return false;
        }
        Mix_FreeChunk(chunk);
    }
    return true;
}

void bm_loading(benchmark::State& state, bool (*load_pictures)(), bool (*load_sounds)())
{
    for (auto _ : state) {
        if ((load_pictures != nullptr && !load_pictures()) || (load_sounds != nullptr && !load_sounds())) {
            state.SkipWithError(SDL_GetError());
            break;
        }
    }
}

// Which run is whose floor, for the closing summary.
const std::vector<std::pair<std::string, std::string>> FLOORS = {
    {"two_player_click", "two_player_click/floor"},
    {"two_player_click/opaque_pictures", "two_player_click/floor"},
    {"new_game_screen", "new_game_screen/floor"},
    {"new_game_screen/opaque_pictures", "new_game_screen/floor"},
    {"load_pictures", "load_pictures/floor"},
    {"load_pictures/opaque", "load_pictures/floor"},
    {"load_sounds", "load_sounds/floor"},
    {"load_assets", "load_assets/floor"},
};

void register_benchmarks()
{
    for (const NamedBoard& entry : WINNER_BOARDS) {
        benchmark::RegisterBenchmark((std::string("check_winner/") + entry.name).c_str(), bm_check_winner,
                                     entry.board);
    }
    for (const NamedBoard& entry : REPLY_BOARDS) {
        benchmark::RegisterBenchmark((std::string("choose_computer_move/") + entry.name).c_str(),
                                     bm_choose_computer_move, entry.board);
    }
    benchmark::RegisterBenchmark("two_player_click", bm_two_player_click);
    benchmark::RegisterBenchmark("two_player_click/opaque_pictures", bm_two_player_click_opaque);
    benchmark::RegisterBenchmark("two_player_click/floor", bm_two_player_click_floor);
    benchmark::RegisterBenchmark("new_game_screen", bm_new_game_screen);
    benchmark::RegisterBenchmark("new_game_screen/opaque_pictures", bm_new_game_screen_opaque);
    benchmark::RegisterBenchmark("new_game_screen/floor", bm_new_game_screen_floor);
    benchmark::RegisterBenchmark("load_pictures", bm_loading, load_game_pictures, nullptr);
    benchmark::RegisterBenchmark("load_pictures/opaque", bm_loading, load_opaque_pictures, nullptr);
    benchmark::RegisterBenchmark("load_pictures/floor", bm_loading, load_plain_pictures, nullptr);
    benchmark::RegisterBenchmark("load_sounds", bm_loading, nullptr, load_game_sounds);
    benchmark::RegisterBenchmark("load_sounds/floor", bm_loading, nullptr, load_plain_sounds);
    benchmark::RegisterBenchmark("load_assets", bm_loading, load_game_pictures, load_game_sounds);
    benchmark::RegisterBenchmark("load_assets/floor", bm_loading, load_plain_pictures, load_plain_sounds);
}

// Whether a run ended in an error. Google Benchmark 1.8 replaced the run's
// error_occurred flag with the wider skipped field, which is non-zero for a
// run that did not finish; both are read here, whichever the library has.
template <typename BenchmarkRun>
bool run_went_wrong(const BenchmarkRun& run)
{
    if constexpr (requires { run.skipped; }) {
        return run.skipped != 0;
    } else {
        return run.error_occurred;
    }
}

// Prints as usual, and keeps each run's real and CPU time per iteration for
// the ratios: the median when repetitions were asked for, else the single
// run. The CPU time is the whole process's, the audio thread's mixing too;
// on a busy machine it is the steadier of the two.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run_went_wrong(run)) {
                failed_ = true;
                continue;
            }
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    medians_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                }
            } else if (singles_.count(name) == 0) {
                singles_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool failed() const { return failed_; }

    void print_ratios() const
    {
        bool header = false;
        for (const auto& [name, floor] : FLOORS) {
            const Times* game_time = time_of(name);
            const Times* floor_time = time_of(floor);
            if (game_time == nullptr || floor_time == nullptr || floor_time->real <= 0.0 || floor_time->cpu <= 0.0) {
                continue;
            }
            if (!header) {
                std::printf("\n%-33s %12s %12s %7s %12s %12s %7s\n", "game / floor (us per iteration)", "real game",
                            "real floor", "ratio", "CPU game", "CPU floor", "ratio");
                header = true;
            }
            std::printf("%-33s %12.3f %12.3f %6.2fx %12.3f %12.3f %6.2fx\n", name.c_str(), game_time->real / 1000.0,
                        floor_time->real / 1000.0, game_time->real / floor_time->real, game_time->cpu / 1000.0,
                        floor_time->cpu / 1000.0, game_time->cpu / floor_time->cpu);
        }
    }

private:
    struct Times {
        double real;
        double cpu;
    };

    const Times* time_of(const std::string& name) const
    {
        auto found = medians_.find(name);
        if (found != medians_.end()) {
            return &found->second;
        }
        found = singles_.find(name);
        return found != singles_.end() ? &found->second : nullptr;
    }

    std::map<std::string, Times> medians_;
    std::map<std::string, Times> singles_;
    bool failed_ = false;
};

// A display reporter of our own no longer hears --benchmark_color, so it
// is read here, before the library takes it out of argv.
benchmark::ConsoleReporter::OutputOptions output_options(int argc, char** argv)
{
    bool colour = isatty(STDOUT_FILENO) != 0;
    const std::string flag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(flag, 0) == 0) {
            const std::string value = arg.substr(flag.size());
            if (value != "auto") {
                colour = value == "true" || value == "yes" || value == "1";
            }
        }
    }
    return colour ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

}  // namespace

int main(int argc, char** argv)
{
    // In-process figures must not depend on a display or a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const auto options = output_options(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    // The game's own start-up, once, as main takes it: the click and the
    // screen benchmarks draw the pictures it stores.
    open_window();
    open_audio();
    load_images();
    load_sounds();
    if (!audio_enabled) {
        std::fprintf(stderr, "Error: no audio: the cues would cost nothing\n");
        return 1;
    }
    load_opaque_images();
    plain = {plain_surface(GRID_SIZE, GRID_SIZE), plain_surface(CELL_FACE, CELL_FACE),
             plain_surface(PANEL_WIDTH, BUTTON_1P_Y), plain_surface(PANEL_WIDTH, BUTTON_HEIGHT)};

    register_benchmarks();
    SummaryReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();

    SDL_Quit();
    return reporter.failed() ? 1 : 0;
}
