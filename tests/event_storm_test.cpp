// Long random streams of events through the loop's own dispatch, checking what a game can never break.
#include "game.hpp"
#include "presentation.hpp"
#include "seam.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Feeds three seeded streams of 20000 random events each to dispatch_event and checks the shared
// game state after every one. random_event draws what to send, while count_of, has_line and
// expected_status work out from the board and flags what ought to hold. The recording is cleared
// before each dispatch, so the cues and pauses read afterwards belong to that event alone.
constexpr int EVENTS_PER_STORM = 20000;

// Presses land anywhere in and well beyond the window, with every button
// number up to the highest X reports, the wheel's 4 and 5 among them.
SDL_Event random_event(std::mt19937& random)
{
    // Gives 0 to n - 1, so n must be above zero. A plain remainder is used because the standard
    // leaves the results of its distributions to each library.
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Of ten equal draws, five are presses, one a release, one a motion, two are keys and one is
    // something else.
    switch (below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
        // Mostly inside the window, so that games actually get played.
        const bool inside = below(8) != 0;
        const int x = inside ? below(SCREEN_WIDTH) : below(1000);
        const int y = inside ? below(SCREEN_HEIGHT) : below(1000);
        return mouse_press(x, y, static_cast<Uint8>(1 + below(9)));
    }
    case 5: {
        SDL_Event event = mouse_press(below(SCREEN_WIDTH), below(SCREEN_HEIGHT), static_cast<Uint8>(1 + below(9)));
        event.type = event.button.type = SDL_MOUSEBUTTONUP;
        return event;
    }
    case 6: {
        SDL_Event event = event_of_type(SDL_MOUSEMOTION);
        event.motion.x = static_cast<Uint16>(below(SCREEN_WIDTH));
        event.motion.y = static_cast<Uint16>(below(SCREEN_HEIGHT));
        return event;
    }
    case 7:
    case 8: {
        // Starting from Escape makes the loop draw at least once, and it draws again until the key
        // is another one. The test takes a false dispatch_event for a quit nobody asked for, so no
        // Escape may get into the stream.
        SDLKey key = SDLK_ESCAPE;
        while (key == SDLK_ESCAPE) {
            key = static_cast<SDLKey>(below(SDLK_LAST));
        }
        SDL_Event event = key_press(key, static_cast<SDLMod>(below(0x10000)));
        if (below(2) == 0) {
            event.type = event.key.type = SDL_KEYUP;
        }
        return event;
    }
    default: {
        const Uint8 others[] = {SDL_ACTIVEEVENT,     SDL_JOYAXISMOTION, SDL_JOYBUTTONDOWN, SDL_SYSWMEVENT,
                                SDL_VIDEORESIZE,     SDL_VIDEOEXPOSE,   SDL_USEREVENT,     SDL_NOEVENT,
                                SDL_JOYHATMOTION,    SDL_JOYBALLMOTION};
        // sizeof counts the entries only because each is one byte; a wider element type would let
        // the index run past the end.
        return event_of_type(others[below(sizeof others)]);
    }
    }
}

int count_of(const Board& board, std::int32_t mark)
{
    int count = 0;
    for (const auto& row : board) {
        for (std::int32_t cell : row) {
            count += cell == mark ? 1 : 0;
        }
    }
    return count;
}

// Saves winning_line around the call and puts it back, so that asking check_winner leaves no trace
// in the state the next event meets.
bool has_line(const Board& board)
{
    const WinningLine kept = winning_line;
    const bool found = check_winner(board) != -1;
    winning_line = kept;
    return found;
}

// The status picture the state calls for.
const SDL_Surface* expected_status()
{
    if (game.game_over == 0) {
        return game.current_mark == MARK_X ? images.turn_x : images.turn_o;
    }
    if (game.winner == MARK_X) {
        return images.win_x;
    }
    return game.winner == MARK_O ? images.win_o : images.win_draw;
}

bool status_shows(const SDL_Surface* picture)
{
    // Compares every third pixel both ways, about one in nine, which keeps a check made after
    // nearly every event cheap.
    for (int y = 0; y < picture->h; y += 3) {
        for (int x = 0; x < picture->w; x += 3) {
            if (!close_colours(picture_colour(picture, x, y), screen_colour(PANEL_X + x, STATUS_Y + y))) {
                return false;
            }
        }
    }
    return true;
}

TEST(EventStorm, NoEventBreaksTheGame)
{
    for (const unsigned seed : {1u, 20261216u, 987654321u}) {
        std::printf("storm seed %u (replay with this seed)\n", seed);
        std::mt19937 random(seed);
        fake_ticks = seed;
        show_opening();
        // Until the first start cue the game must count as over, and the status picture is not
        // checked.
        bool started = false;
        int games = 0;
        int results = 0;
        for (int n = 0; n < EVENTS_PER_STORM; ++n) {
            const SDL_Event event = random_event(random);
            const Board before = game.board;
            const int was_over = game.game_over;
            clear_recording();
            ASSERT_TRUE(dispatch_event(event)) << "seed " << seed << " event " << n << ": quit without being asked";
            const bool new_game = !recorded_of("cue start").empty();
            started = started || new_game;
            games += new_game ? 1 : 0;
            // Counts only a change from 0 to 1 within one event, so a running game replaced by a
            // new one adds to games but not to results.
            results += was_over == 0 && game.game_over == 1 ? 1 : 0;
            // Moves the clock on by 1 to 5000, so it never stands still between events. The draw
            // comes from the same generator, so removing it changes every later event of the seed.
            fake_ticks += 1 + static_cast<Uint32>(random() % 5000);

            const std::string where = "seed " + std::to_string(seed) + " event " + std::to_string(n) + " type " +
                                      std::to_string(event.type);
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    const std::int32_t now = game.board[row][col];
                    if (new_game) {
                        ASSERT_EQ(CELL_EMPTY, now) << where << ": a new game kept a mark";
                    } else if (before[row][col] != CELL_EMPTY) {
                        ASSERT_EQ(before[row][col], now) << where << ": a mark changed";
                    } else {
                        ASSERT_TRUE(now == CELL_EMPTY || now == MARK_X || now == MARK_O) << where;
                    }
                }
            }
            const int crosses = count_of(game.board, MARK_X);
            const int noughts = count_of(game.board, MARK_O);
            // Crosses move first: 3 against 2 can stand after an event, 2 against 3 or 4 against 2
            // cannot.
            ASSERT_TRUE(crosses == noughts || crosses == noughts + 1)
                << where << ": " << crosses << " crosses, " << noughts << " noughts";
            const bool ended = has_line(game.board) || board_full(game.board);
            // Reads as (!started || ended) ? 1 : 0, so the flag must be set exactly when no game
            // has begun or the board has a line or is full.
            ASSERT_EQ(!started || ended ? 1 : 0, game.game_over) << where;
            for (const std::string& pause : recorded_of("delay")) {
                // Skips the six characters of "delay ", so "delay 1500" gives 1500.
                const int ms = std::stoi(pause.substr(6));
                ASSERT_TRUE(ms >= 1000 && ms <= 1999) << where << ": " << pause;
            }
            if (started) {
                ASSERT_TRUE(status_shows(expected_status())) << where << ": the status picture does not match";
            }
        }
        std::printf("storm seed %u: %d games started, %d finished\n", seed, games, results);
        // Keeps the storm from passing with hardly a finished game, when the checks above would
        // have proved little.
        EXPECT_GT(results, 10) << "seed " << seed << ": the storm hardly played";
    }
}

}  // namespace
