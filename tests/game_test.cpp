// Tests of the game flow: events, hit tests, new games, moves, results and the computer's reply.
#include "game.hpp"
#include "presentation.hpp"
#include "seam.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// One-letter names keep the board tables in the tests readable as three rows of three.
constexpr std::int32_t E = CELL_EMPTY;
constexpr std::int32_t X = MARK_X;
constexpr std::int32_t O = MARK_O;

// The recording writes a position as x,y, so the column comes first: at(1, 2) is the pixel of
// column 2, then that of row 1.
std::string at(int row, int col)
{
    return std::to_string(cell_to_pixel(col)) + "," + std::to_string(cell_to_pixel(row));
}

// Row first, the reverse of at(), because shading is recorded by cell and not by pixel.
std::string cell_name(int row, int col)
{
    return std::to_string(row) + "," + std::to_string(col);
}

// Presses the middle of the cell's face, away from the grid lines. A fatal assertion in a void
// helper returns only from the helper, so the calling test carries on after a failure here.
void click_cell(int row, int col)
{
    ASSERT_TRUE(dispatch_event(mouse_press(cell_to_pixel(col) + CELL_FACE / 2, cell_to_pixel(row) + CELL_FACE / 2)));
}

// Starting a game draws and plays a cue itself. Dropping those calls lets a test compare the
// recording with the effects of its own clicks alone.
void new_game(int one_player)
{
    start_new_game(one_player);
    clear_recording();
}

// Plays the cells in turn in a two-player game, then forgets what was drawn.
void play_two_player(const std::vector<Cell>& cells)
{
    new_game(0);
    // Crosses move first and the marks alternate, so cells at even indexes become crosses and
    // those at odd indexes noughts. The order of the list therefore decides who owns each cell.
    for (const Cell& cell : cells) {
        click_cell(cell.row, cell.col);
    }
    clear_recording();
}

// The result's shading (every cell but the bright ones, in row-major order)
// followed by the striping of both buttons.
Calls result_dimming(const std::vector<Cell>& bright)
{
    // An empty list of bright cells shades all nine, which is what a draw expects.
    Calls calls;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            bool lit = false;
            for (const Cell& cell : bright) {
                lit = lit || (cell.row == row && cell.col == col);
            }
            if (!lit) {
                calls.push_back("shade " + cell_name(row, col));
            }
        }
    }
    // One entry covers both buttons, from row 120 to row 198; a new game stripes just one of them,
    // 120-158 or 160-198.
    calls.push_back("stripe 120-198");
    return calls;
}

// The first list is taken by value, so the append changes a copy and the caller's list stays as it
// was.
Calls joined(Calls first, const Calls& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(Opening, ShowsTheOpeningScreenAndIgnoresTheGrid)
{
    clear_recording();
    show_opening();
    const Calls expected = {
        "blit grid 0,0", "blit title 240,0", "blit start_1ply 240,120", "blit start_2ply 240,160", "stripe 120-198",
        "present",       "cue intro",
    };
    EXPECT_EQ(expected, recorded_summary());
    // The opening counts as a finished game, which is why the grid click further down must have no
    // effect.
    EXPECT_EQ(1, game.game_over);
    EXPECT_EQ(0, game.one_player);
    EXPECT_EQ(X, game.current_mark);
    Board empty;
    clear_board(empty);
    EXPECT_EQ(empty, game.board);

    clear_recording();
    click_cell(1, 1);
    // The message after an expectation is evaluated only when it fails, so front() is never called
    // on an empty recording.
    EXPECT_TRUE(recorded_calls.empty()) << "a grid click before the first game did: " << recorded_calls.front();
    EXPECT_EQ(empty, game.board);
}

// A false return from dispatch_event ends the loop. Modifiers must not hide Escape, and no event
// listed here may draw, play a cue or change the board, whether it quits or not.
TEST(DispatchEvent, QuitsOnCloseAndEscapeOnly)
{
    struct Case {
        const char* what;
        SDL_Event event;
        bool keeps_running;
    };
    const Case cases[] = {
        {"close request", event_of_type(SDL_QUIT), false},
        {"Escape", key_press(SDLK_ESCAPE), false},
        {"Shift+Escape", key_press(SDLK_ESCAPE, KMOD_LSHIFT), false},
        {"Ctrl+Escape", key_press(SDLK_ESCAPE, KMOD_RCTRL), false},
        {"Alt+Escape with Caps Lock", key_press(SDLK_ESCAPE, static_cast<SDLMod>(KMOD_LALT | KMOD_CAPS)), false},
        {"Space", key_press(SDLK_SPACE), true},
        {"q", key_press(SDLK_q, KMOD_LCTRL), true},
        {"Return", key_press(SDLK_RETURN), true},
        {"Escape released", [] {
             SDL_Event event = key_press(SDLK_ESCAPE);
             // SDL_Event is a union, so both names reach the same leading type field. The key
             // stays Escape, leaving the event type as the sole reason not to quit.
             event.type = event.key.type = SDL_KEYUP;
             return event;
         }(), true},
        {"mouse motion", event_of_type(SDL_MOUSEMOTION), true},
        {"button released", [] {
             // The point lies on the one-player button, so a handler that also acted on releases
             // would start a game and leave calls in the recording.
             SDL_Event event = mouse_press(250, 130);
             event.type = event.button.type = SDL_MOUSEBUTTONUP;
             return event;
         }(), true},
        {"activation", event_of_type(SDL_ACTIVEEVENT), true},
        {"exposure", event_of_type(SDL_VIDEOEXPOSE), true},
        {"user event", event_of_type(SDL_USEREVENT), true},
    };
    for (const Case& c : cases) {
        new_game(0);
        const GameState before = game;
        EXPECT_EQ(c.keeps_running, dispatch_event(c.event)) << c.what;
        EXPECT_TRUE(recorded_calls.empty()) << c.what << " drew or played: " << recorded_calls.front();
        EXPECT_EQ(before.board, game.board) << c.what;
    }
}

TEST(DispatchEvent, HitTestsTheGridAndTheButtons)
{
    struct Case {
        int x;
        int y;
        const char* expected;  // "cell R,C", "one player", "two players" or "nothing"
    };
    // A face's first and last pixel, the grid line after it and the grid's last pixel.
    constexpr int P = CELL_PITCH;
    // A grid line belongs to the cell before it: x = F is still column 0, and column 1 begins at x
    // = P. The same holds for rows.
    constexpr int F = CELL_FACE;
    constexpr int LAST = GRID_SIZE - 1;
    // Cases give x before y while the expected name is row before column, so {P, 0} is "cell 0,1".
    // The button edges are tested from both sides: y = 119 is nothing, 120 and 159 are one player,
    // 160 and 199 two players, and 200 is nothing again.
    const Case cases[] = {
        {0, 0, "cell 0,0"},       {F - 1, F - 1, "cell 0,0"}, {F, F / 2, "cell 0,0"},       {P - 1, P - 1, "cell 0,0"},
        {P, 0, "cell 0,1"},       {P + F - 1, P, "cell 1,1"}, {P + F, 2 * P - 1, "cell 1,1"}, {2 * P - 1, 2 * P, "cell 2,1"},
        {2 * P, 0, "cell 0,2"},   {LAST, LAST, "cell 2,2"},   {0, LAST, "cell 2,0"},        {LAST, P + P / 2, "cell 1,2"},
        {240, 0, "nothing"},      {300, 119, "nothing"},    {240, 120, "one player"}, {319, 159, "one player"},
        {240, 160, "two players"}, {280, 199, "two players"}, {240, 200, "nothing"},  {319, 239, "nothing"},
    };
    for (const Case& c : cases) {
        // Every button acts alike, the wheel and a number without an SDL name included.
        for (int button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP,
                           SDL_BUTTON_WHEELDOWN, 9}) {
            // A fresh game per press leaves the board empty with crosses to move, so a cross found
            // afterwards can only come from this press.
            new_game(0);
            ASSERT_TRUE(dispatch_event(mouse_press(c.x, c.y, static_cast<Uint8>(button))));
            std::string got = "nothing";
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (game.board[row][col] == X) {
                        got = "cell " + cell_name(row, col);
                    }
                }
            }
            // new_game has cleared its own start cue, so one found here means that the press hit a
            // button. The player count then tells which.
            if (!recorded_of("cue start").empty()) {
                got = game.one_player == 1 ? "one player" : "two players";
            }
            if (got == "nothing") {
                EXPECT_TRUE(recorded_calls.empty()) << "(" << c.x << "," << c.y << ") drew or played";
            }
            EXPECT_EQ(c.expected, got) << "press of button " << button << " at (" << c.x << "," << c.y << ")";
        }
    }
}

TEST(RunEventLoop, NeverActsTwiceOnOneEventAfterAFailedWait)
{
    show_opening();
    clear_recording();
    // The flag marks a failed wait, which brings no event of its own. Two failures follow the
    // button press, so a loop that dispatched its old event again would start the game two or
    // three times.
    scripted_waits = {
        {false, mouse_press(260, 130)},  // one player
        {true, {}},
        {true, {}},
        {false, key_press(SDLK_ESCAPE)},
        {false, mouse_press(260, 170)},  // never reached
    };
    run_event_loop();
    EXPECT_EQ(1u, recorded_of("cue start").size()) << "a failed wait replayed the previous event";
    EXPECT_EQ(1, game.one_player);
    // Four of the five entries are used up; the press after Escape must be left over.
    EXPECT_EQ(1u, scripted_waits.size()) << "the loop went on after Escape";
    // The script is shared state, and the leftover press would otherwise reach the next test that
    // runs the loop.
    scripted_waits.clear();
}

TEST(StartNewGame, SeedsClearsDrawsAndPlays)
{
    struct Case {
        int one_player;
        const char* stripe;
    };
    // The stripes fall on the button of the mode not chosen: a one-player game stripes rows
    // 160-198, the two-player button.
    for (const Case& c : {Case{1, "stripe 160-198"}, Case{0, "stripe 120-158"}}) {
        // A game in progress is abandoned without any result of its own.
        play_two_player({{0, 0}, {1, 1}, {0, 1}});
        // The ticks must be set before the start, which seeds from them. They differ between the
        // cases, 31338 and then 31337, so a seed left from the first cannot satisfy the second.
        fake_ticks = 31337u + static_cast<Uint32>(c.one_player);
        start_new_game(c.one_player);
        const Calls expected = {
            "blit grid 0,0",           "blit title 240,0",        "blit turn_x 240,200",
            "blit start_1ply 240,120", "blit start_2ply 240,160", c.stripe,
            "present",                 "cue start",
        };
        EXPECT_EQ(expected, recorded_summary());
        EXPECT_EQ(c.one_player, game.one_player);
        EXPECT_EQ(0, game.game_over);
        EXPECT_EQ(X, game.current_mark);
        Board empty;
        clear_board(empty);
        EXPECT_EQ(empty, game.board);

        // The number has to be drawn before srand resets the sequence. It equals the first number
        // after reseeding only if the start seeds with the ticks and draws nothing from rand
        // afterwards.
        const int drawn = std::rand();
        std::srand(fake_ticks);
        EXPECT_EQ(std::rand(), drawn) << "not seeded with the ticks " << fake_ticks;
    }
}

TEST(TwoPlayerMoves, PlaceTurnAndRefuse)
{
    new_game(0);
    click_cell(1, 2);
    EXPECT_EQ((Calls{"blit x " + at(1, 2), "cue x", "blit turn_o 240,200", "present", "present"}), recorded_calls);
    EXPECT_EQ(O, game.current_mark);
    EXPECT_EQ(X, game.board[1][2]);

    clear_recording();
    click_cell(0, 0);
    EXPECT_EQ((Calls{"blit o " + at(0, 0), "cue o", "blit turn_x 240,200", "present", "present"}), recorded_calls);
    EXPECT_EQ(X, game.current_mark);

    // An occupied cell, either mark's, only sounds the refusal.
    for (const Cell& taken : {Cell{1, 2}, Cell{0, 0}}) {
        clear_recording();
        const GameState before = game;
        click_cell(taken.row, taken.col);
        EXPECT_EQ(Calls{"cue badspot"}, recorded_calls);
        EXPECT_EQ(before.board, game.board);
        EXPECT_EQ(X, game.current_mark);
        EXPECT_EQ(0, game.game_over);
    }
}

TEST(TwoPlayerMoves, EveryResultInOrder)
{
    struct Case {
        const char* what;
        std::vector<Cell> moves;  // the last one ends the game
        Calls expected;
        // The winning mark, or -1 for a draw.
        int winner;
    };
    const Case cases[] = {
        {"crosses win row 0",
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}},
         joined({"blit x " + at(0, 2), "cue x", "cue win", "blit win_x 240,200"},
                joined(result_dimming({{0, 0}, {0, 1}, {0, 2}}), {"present", "present"})),
         X},
        {"noughts win the anti-diagonal",
         {{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 2}, {0, 2}},
         joined({"blit o " + at(0, 2), "cue o", "cue win", "blit win_o 240,200"},
                joined(result_dimming({{2, 0}, {1, 1}, {0, 2}}), {"present", "present"})),
         O},
        {"a ninth move that completes a line wins",
         {{0, 2}, {0, 1}, {2, 1}, {1, 0}, {0, 0}, {1, 2}, {1, 1}, {2, 0}, {2, 2}},
         joined({"blit x " + at(2, 2), "cue x", "cue win", "blit win_x 240,200"},
                joined(result_dimming({{0, 0}, {1, 1}, {2, 2}}), {"present", "present"})),
         X},
        {"row 0 and column 0 at once: row 0 stays bright",
         {{0, 1}, {1, 1}, {0, 2}, {2, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {0, 0}},
         joined({"blit x " + at(0, 0), "cue x", "cue win", "blit win_x 240,200"},
                joined(result_dimming({{0, 0}, {0, 1}, {0, 2}}), {"present", "present"})),
         X},
        {"a full board without a line is a draw",
         {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}, {2, 0}, {1, 2}, {2, 2}, {2, 1}},
         joined({"blit x " + at(2, 1), "cue x", "blit win_draw 240,200", "cue draw"},
                joined(result_dimming({}), {"present", "present"})),
         -1},
    };
    for (const Case& c : cases) {
        // All moves but the last are played first, and the game must still be open then, so the
        // result is known to come from the final click.
        std::vector<Cell> opening(c.moves.begin(), c.moves.end() - 1);
        play_two_player(opening);
        ASSERT_EQ(0, game.game_over) << c.what << ": ended early";
        // Saved before the click because a finishing move must leave the turn with the player who
        // made it.
        const int mover = game.current_mark;
        click_cell(c.moves.back().row, c.moves.back().col);
        EXPECT_EQ(c.expected, recorded_summary()) << c.what;
        EXPECT_EQ(1, game.game_over) << c.what;
        EXPECT_EQ(c.winner, game.winner) << c.what;
        EXPECT_EQ(mover, game.current_mark) << c.what << ": the turn passed after the last move";

        // After a result the grid is dead, even on an occupied cell.
        clear_recording();
        const Board final_board = game.board;
        // In an open game an occupied cell sounds the refusal, so silence here shows that the
        // finished state is checked before the cell.
        click_cell(c.moves.back().row, c.moves.back().col);
        click_cell(1, 1);
        EXPECT_TRUE(recorded_calls.empty()) << c.what << ": a click after the result did " << recorded_calls.front();
        EXPECT_EQ(final_board, game.board) << c.what;
    }
}

TEST(TwoPlayerMoves, FinishedScreenPixels)
{
    // Crosses win the main diagonal; (0,1) holds a nought, (2,1) stays empty.
    play_two_player({{0, 0}, {0, 1}, {1, 1}, {1, 2}});
    click_cell(2, 2);
    ASSERT_EQ(X, game.winner);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const bool on_line = row == col;
            // A null picture stands for an empty cell, where the grid itself shows through.
            const SDL_Surface* under = game.board[row][col] == X   ? images.x
                                       : game.board[row][col] == O ? images.o
                                                                   : nullptr;
            for (int dy = 0; dy < CELL_FACE; ++dy) {
                const int y = cell_to_pixel(row) + dy;
                // One column through the middle of each face is enough to tell the black rows from
                // the kept ones.
                const int dx = CELL_FACE / 2;
                const int x = cell_to_pixel(col) + dx;
                // Mark pictures are addressed from the corner of the face. The grid picture is
                // drawn at 0,0, so screen coordinates address it directly.
                const Uint32 picture = under != nullptr ? picture_colour(under, dx, dy) : picture_colour(images.grid, x, y);
                // Shading blackens two rows in three, counted from the top of the face: 0 and 1
                // are black, 2 is kept, 3 and 4 are black, 5 is kept. Cells on the winning line
                // keep every row.
                const bool black = !on_line && dy % 3 != 2;
                if (black) {
                    EXPECT_EQ(0u, screen_colour(x, y)) << "cell " << cell_name(row, col) << " row " << dy;
                } else {
                    EXPECT_TRUE(close_colours(picture, screen_colour(x, y)))
                        << "cell " << cell_name(row, col) << " row " << dy << (on_line ? " on the line" : " kept row");
                }
            }
        }
    }
    for (int y = BUTTON_1P_Y; y < STATUS_Y; ++y) {
        // Even screen rows are black and odd ones are not, which makes 198 the last black row
        // above the status picture at 200.
        EXPECT_EQ(y % 2 == 0, screen_colour(PANEL_X + 10, y) == 0u) << "button row " << y;
    }
    for (int y = STATUS_Y; y < SCREEN_HEIGHT; ++y) {
        for (int x = PANEL_X; x < SCREEN_WIDTH; ++x) {
            // A fatal assertion stops at the first wrong pixel instead of reporting the whole
            // picture.
            ASSERT_TRUE(close_colours(picture_colour(images.win_x, x - PANEL_X, y - STATUS_Y), screen_colour(x, y)))
                << "status picture dimmed at (" << x << "," << y << ")";
        }
    }
}

TEST(ComputerReply, AnswersACrossThatLeavesTheGameOpen)
{
    const unsigned seed = 9001;
    std::printf("seed %u\n", seed);
    for (unsigned run = 0; run < 20; ++run) {
        // Set before the start, which seeds rand from it; the replay below relies on the same
        // value.
        fake_ticks = seed + run;
        start_new_game(1);
        clear_recording();
        click_cell(1, 1);

        // What the computer must have drawn from rand after the seed: its pick
        // of a corner or edge (the centre is taken), then the pause.
        std::srand(fake_ticks);
        Cell pick{};
        do {
            // Column before row, in the order the reply draws them; swapping the two would mirror
            // the expected cell. A draw of the centre discards both numbers and takes two new
            // ones.
            pick.col = std::rand() % 3;
            pick.row = std::rand() % 3;
        } while (pick.row == 1 && pick.col == 1);
        // Drawn after the pick, so it depends on how many picks were rejected. The range is 1000
        // to 1999: a remainder of 0 gives 1000, and 999 gives 1999.
        const int pause = std::rand() % 1000 + 1000;

        const Calls expected = {
            "blit x " + at(1, 1),  "cue x",  "blit turn_o 240,200", "present", "delay " + std::to_string(pause),
            "blit o " + at(pick.row, pick.col), "cue o", "present", "blit turn_x 240,200", "present", "present",
        };
        EXPECT_EQ(expected, recorded_calls) << "seed " << fake_ticks;
        EXPECT_EQ(O, game.board[pick.row][pick.col]) << "seed " << fake_ticks;
        EXPECT_EQ(X, game.current_mark);
        EXPECT_EQ(0, game.game_over);
    }
}

TEST(ComputerReply, WinsWithTurnXShownOnceFirst)
{
    new_game(1);
    // The position is set directly, and the turn stays with the crosses from new_game. Both sides
    // have two in a row, so the reply must prefer its own win at 1,2 to blocking 0,2.
    game.board = {{{X, X, E}, {O, O, E}, {E, E, E}}};
    click_cell(2, 2);  // leaves row 1 open for the noughts
    // Guards the index below, which needs at least five entries.
    ASSERT_GT(recorded_calls.size(), 4u);
    // The length of the pause is random, so the recorded entry is copied into the expected list
    // and only its form is checked later. It comes fifth, after the cross, its cue, the turn
    // picture and the present.
    const std::string pause = recorded_calls[4];
    const Calls expected = joined(
        {"blit x " + at(2, 2), "cue x", "blit turn_o 240,200", "present", pause, "blit o " + at(1, 2), "cue o",
         "present", "blit turn_x 240,200", "present", "cue win", "blit win_o 240,200"},
        joined(result_dimming({{1, 0}, {1, 1}, {1, 2}}), {"present", "present"}));
    EXPECT_EQ(expected, recorded_summary());
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // entry begins with "delay ".
    EXPECT_EQ(0u, pause.rfind("delay ", 0)) << "no pause before the reply: " << pause;
    EXPECT_EQ(O, game.winner);
    EXPECT_EQ(1, game.game_over);
    EXPECT_EQ(X, game.current_mark) << "the turn goes back to the crosses even when the computer wins";
}

// The result of the cross has to be settled before any reply: a computer that moved first would
// pause and draw a nought in a finished game, or look for a free cell on a full board.
TEST(ComputerReply, NoReplyToAWinningOrFillingCross)
{
    struct Case {
        const char* what;
        Board board;
        Cell cross;
        const char* result;
    };
    // In the second board a cross at 2,2 makes row 2 O X X, column 2 X O X and the diagonal X O X,
    // so it fills the board without a line.
    const Case cases[] = {
        {"winning cross", {{{X, X, E}, {O, O, E}, {E, E, E}}}, {0, 2}, "blit win_x 240,200"},
        {"filling cross", {{{X, O, X}, {X, O, O}, {O, X, E}}}, {2, 2}, "blit win_draw 240,200"},
    };
    for (const Case& c : cases) {
        new_game(1);
        // Replaces only the board, so it is still the crosses' turn in a one-player game.
        game.board = c.board;
        click_cell(c.cross.row, c.cross.col);
        EXPECT_TRUE(recorded_of("delay").empty()) << c.what << ": the computer paused";
        EXPECT_TRUE(recorded_of("blit o").empty()) << c.what << ": the computer moved";
        EXPECT_EQ(1u, recorded_of(c.result).size()) << c.what;
        EXPECT_EQ(1, game.game_over) << c.what;
    }
}

}  // namespace
