// Tests of the rules: line detection, board operations and the computer opponent.
#include "rules.hpp"
#include "seam.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the rule functions against a second model of the same rules, a table of the eight lines
// searched cell by cell. Walks through play feed positions to both, while boards written by hand
// pin down ties, threats and kept state. The tests share three pieces of global state:
// winning_line, which check_winner writes and the computer's trials overwrite; the C library's
// random generator, reseeded where draws are compared; and recorded_calls, cleared before a pause
// so that its delay entry can be read back. A test that depends on one of these sets it first.
constexpr std::int32_t E = CELL_EMPTY;
constexpr std::int32_t X = MARK_X;
constexpr std::int32_t O = MARK_O;

// The eight lines with their cells, written out independently of the code
// under test, in the order the scan examines them.
struct LineCells {
    WinningLine line;
    Cell cells[3];
};

// The order matters as much as the cells: rows and columns alternate and the diagonals come last,
// and first_complete_line settles ties by it. Tests also pick entries by position, such as
// ALL_LINES[4] for row 2, so moving an entry changes what they mean.
const LineCells ALL_LINES[] = {
    {{LINE_ROW, 0}, {{0, 0}, {0, 1}, {0, 2}}},
    {{LINE_COLUMN, 0}, {{0, 0}, {1, 0}, {2, 0}}},
    {{LINE_ROW, 1}, {{1, 0}, {1, 1}, {1, 2}}},
    {{LINE_COLUMN, 1}, {{0, 1}, {1, 1}, {2, 1}}},
    {{LINE_ROW, 2}, {{2, 0}, {2, 1}, {2, 2}}},
    {{LINE_COLUMN, 2}, {{0, 2}, {1, 2}, {2, 2}}},
    {{LINE_DIAGONAL, 0}, {{0, 0}, {1, 1}, {2, 2}}},
    {{LINE_DIAGONAL, 1}, {{2, 0}, {1, 1}, {0, 2}}},
};

// Starts with a line break and ends without one, so it can be appended to any failure message. A
// value that is none of the three cell states shows as '?' instead of passing for an empty cell.
std::string describe(const Board& board)
{
    std::string text;
    for (const auto& row : board) {
        text += "\n  ";
        for (std::int32_t cell : row) {
            text += cell == X ? 'X' : cell == O ? 'O' : cell == E ? '.' : '?';
        }
    }
    return text;
}

std::string describe(const WinningLine& line)
{
    static const char* const kinds[] = {"row", "column", "diagonal"};
    // The range check keeps the -7 that tests put into winning_line from indexing outside kinds;
    // such a line prints as "kind? -7".
    const bool known = line.kind >= 0 && line.kind <= 2;
    return std::string(known ? kinds[line.kind] : "kind?") + " " + std::to_string(line.index);
}

bool same_line(const WinningLine& a, const WinningLine& b)
{
    return a.kind == b.kind && a.index == b.index;
}

// Independent oracle: the first complete line in scan order, or nullptr.
const LineCells* first_complete_line(const Board& board)
{
    for (const LineCells& candidate : ALL_LINES) {
        const std::int32_t mark = board[candidate.cells[0].row][candidate.cells[0].col];
        // Starting from false for an empty first cell keeps three equal empty cells from counting
        // as a line.
        bool complete = mark != E;
        for (const Cell& cell : candidate.cells) {
            complete = complete && board[cell.row][cell.col] == mark;
        }
        if (complete) {
            // Points into the constant table, so the result stays valid after the call and callers
            // can read both the line and its cells.
            return &candidate;
        }
    }
    return nullptr;
}

// Takes the board by value, so the trial mark never reaches the caller's position. The board
// passed in must not hold a complete line yet, or the answer could describe that line and not the
// trial.
bool completes_line(Board board, int row, int col, std::int32_t mark)
{
    board[row][col] = mark;
    const LineCells* line = first_complete_line(board);
    return line != nullptr && board[line->cells[0].row][line->cells[0].col] == mark;
}

Board board_with_line(const LineCells& line, std::int32_t mark)
{
    Board board;
    clear_board(board);
    for (const Cell& cell : line.cells) {
        board[cell.row][cell.col] = mark;
    }
    return board;
}

// Calls visit on every position reachable in play from an empty board,
// crosses first, stopping at a line or a full board.
void visit_reachable(Board& board, std::int32_t to_move, const std::function<void(const Board&)>& visit)
{
    // Visiting comes before the test for a line, so finished positions, won or drawn, are reported
    // too.
    visit(board);
    if (first_complete_line(board) != nullptr) {
        return;
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (board[row][col] == E) {
                board[row][col] = to_move;
                visit_reachable(board, to_move == X ? O : X, visit);
                // Taking the mark back lets one board serve the whole walk and leaves it as it was
                // for the caller. Positions are reported once for each order of moves that leads
                // to them: the first three levels alone give 1 + 9 + 72 visits.
                board[row][col] = E;
            }
        }
    }
}

TEST(BoardOperations, ClearCopyAndFull)
{
    Board board;
    for (auto& row : board) {
        row.fill(O);
    }
    // A board of noughts only is full although it also holds lines: board_full is about empty
    // cells and nothing else.
    EXPECT_TRUE(board_full(board));
    clear_board(board);
    for (const auto& row : board) {
        for (std::int32_t cell : row) {
            EXPECT_EQ(E, cell) << describe(board);
        }
    }
    EXPECT_FALSE(board_full(board));

    // Holds all three cell values and differs from its own transpose, so a copy with rows and
    // columns swapped would not compare equal.
    const Board source = {{{X, O, E}, {E, X, O}, {O, E, X}}};
    Board copy;
    clear_board(copy);
    copy_board(source, copy);
    EXPECT_EQ(source, copy) << describe(copy);

    // A single empty cell anywhere keeps the board open.
    for (int at = 0; at < 9; ++at) {
        Board nearly = {{{X, O, X}, {X, O, O}, {O, X, X}}};
        EXPECT_TRUE(board_full(nearly));
        // Turns 0 to 8 into a cell row by row: 5 gives row 5 / 3 = 1 and column 5 % 3 = 2.
        nearly[at / 3][at % 3] = E;
        EXPECT_FALSE(board_full(nearly)) << "empty cell " << at << describe(nearly);
    }
}

TEST(CheckWinner, FindsEachLineForEitherMark)
{
    for (const LineCells& line : ALL_LINES) {
        for (std::int32_t mark : {X, O}) {
            const Board board = board_with_line(line, mark);
            // An impossible line is stored before each call. Without it the run for noughts would
            // pass on the line left by the run for crosses, which is the same one.
            winning_line = {-7, -7};
            EXPECT_EQ(mark, check_winner(board)) << describe(board);
            EXPECT_TRUE(same_line(line.line, winning_line))
                << "expected " << describe(line.line) << ", got " << describe(winning_line) << describe(board);
        }
    }
}

TEST(CheckWinner, NoLineGivesMinusOneAndKeepsTheLastLine)
{
    const Board no_lines[] = {
        {{{E, E, E}, {E, E, E}, {E, E, E}}},
        {{{X, O, X}, {X, O, O}, {O, X, X}}},  // full, no line: a draw
        {{{O, X, O}, {O, X, X}, {X, O, O}}},  // full, no line: a draw
        {{{X, X, E}, {O, O, E}, {E, E, E}}},
        {{{X, O, X}, {E, E, E}, {O, X, O}}},
    };
    // Gives winning_line a known value through a real win. The loop then never resets it, so each
    // board without a line must leave row 2 in place for the next one.
    const Board row_two = board_with_line(ALL_LINES[4], X);
    ASSERT_EQ(X, check_winner(row_two));
    for (const Board& board : no_lines) {
        EXPECT_EQ(-1, check_winner(board)) << describe(board);
        EXPECT_TRUE(same_line(WinningLine{LINE_ROW, 2}, winning_line))
            << "expected row 2 kept, got " << describe(winning_line) << describe(board);
    }
}

TEST(CheckWinner, TwoLinesAtOnceReportTheFirstInScanOrder)
{
    struct Case {
        Board board;
        std::int32_t winner;
        WinningLine line;
    };
    // Only the pattern counts here, not whether play could reach it: the third board has five
    // noughts to four crosses though crosses begin. Each case expects another line than the case
    // before, so a line left over from the previous call would be noticed.
    const Case cases[] = {
        {{{{X, X, X}, {X, O, O}, {X, O, O}}}, X, {LINE_ROW, 0}},          // row 0 and column 0
        {{{{O, X, X}, {O, X, E}, {O, O, O}}}, O, {LINE_COLUMN, 0}},       // column 0 and row 2
        {{{{X, O, X}, {O, O, O}, {X, O, X}}}, O, {LINE_ROW, 1}},          // row 1 and column 1
        {{{{O, E, X}, {E, X, X}, {X, O, X}}}, X, {LINE_COLUMN, 2}},       // column 2 and diagonal 1
        {{{{X, O, X}, {O, X, O}, {X, O, X}}}, X, {LINE_DIAGONAL, 0}},     // both diagonals
        {{{{X, O, O}, {O, X, O}, {X, X, X}}}, X, {LINE_ROW, 2}},          // row 2 and diagonal 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.winner, check_winner(c.board)) << describe(c.board);
        EXPECT_TRUE(same_line(c.line, winning_line))
            << "expected " << describe(c.line) << ", got " << describe(winning_line) << describe(c.board);
    }
}

TEST(CheckWinner, AgreesWithTheOracleOnEveryReachablePosition)
{
    Board board;
    clear_board(board);
    int positions = 0;
    visit_reachable(board, X, [&](const Board& position) {
        ++positions;
        // Reset at every position, because a kept line is correct behaviour without a win and
        // would otherwise look the same as a wrong write.
        winning_line = {-7, -7};
        const LineCells* expected = first_complete_line(position);
        const int winner = check_winner(position);
        if (expected == nullptr) {
            EXPECT_EQ(-1, winner) << describe(position);
            EXPECT_EQ(-7, winning_line.kind) << "winning_line written without a line" << describe(position);
        } else {
            EXPECT_EQ(position[expected->cells[0].row][expected->cells[0].col], winner) << describe(position);
            EXPECT_TRUE(same_line(expected->line, winning_line))
                << "expected " << describe(expected->line) << ", got " << describe(winning_line)
                << describe(position);
        }
        // Counts the marks separately, so board_full is checked on won and unfinished boards as
        // well as on draws.
        int filled = 0;
        for (const auto& row : position) {
            for (std::int32_t cell : row) {
                filled += cell != E ? 1 : 0;
            }
        }
        EXPECT_EQ(filled == 9, board_full(position)) << describe(position);
    });
    // Play can reach 5478 distinct positions; this walk visits paths, so more.
    EXPECT_GT(positions, 5478);
}

TEST(LineContains, EveryLineAgainstEveryCell)
{
    for (const LineCells& line : ALL_LINES) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                bool expected = false;
                for (const Cell& cell : line.cells) {
                    // The expectation comes from comparing coordinates with the table, not from
                    // arithmetic on kind and index. The centre, for instance, must be found on
                    // four lines: row 1, column 1 and both diagonals.
                    expected = expected || (cell.row == row && cell.col == col);
                }
                EXPECT_EQ(expected, line_contains(line.line, row, col))
                    << describe(line.line) << " cell (" << row << "," << col << ")";
            }
        }
    }
}

// No seed is needed, since chance cannot change these answers: a threat decides the cell, or only
// one cell is empty. Where several cells qualify, the last one in row-by-row order is expected, so
// (2,0) beats (1,2) in the case of two blocks.
TEST(ComputerMove, TableOfThreats)
{
    struct Case {
        const char* what;
        Board board;
        Cell expected;
    };
    const Case cases[] = {
        {"win beats block", {{{O, O, E}, {X, X, E}, {X, E, E}}}, {0, 2}},
        // (0,1) and (2,2) both complete noughts; (2,2) also blocks row 2.
        {"later of two wins", {{{O, E, O}, {X, O, X}, {X, X, E}}}, {2, 2}},
        {"later of two blocks", {{{X, O, E}, {X, X, E}, {E, E, O}}}, {2, 0}},
        {"block in the last cell", {{{E, O, X}, {E, O, X}, {E, X, E}}}, {2, 2}},
        {"single empty cell", {{{X, O, X}, {X, O, O}, {O, X, E}}}, {2, 2}},
        {"diagonal win", {{{O, X, E}, {X, O, E}, {X, E, E}}}, {2, 2}},
    };
    for (const Case& c : cases) {
        const Board before = c.board;
        const Cell got = choose_computer_move(c.board);
        EXPECT_TRUE(got.row == c.expected.row && got.col == c.expected.col)
            << c.what << ": expected (" << c.expected.row << "," << c.expected.col << "), got (" << got.row << ","
            << got.col << ")" << describe(c.board);
        EXPECT_EQ(before, c.board) << c.what << ": board changed";
    }
}

TEST(ComputerMove, WinningLineHoldsTheLastCompletingTrial)
{
    // The blocking trial at (1,2) completes row 1; the winning trial at (0,2)
    // completes row 0, and comes last.
    const Board board = {{{O, O, E}, {X, X, E}, {E, E, E}}};
    // The cell (0,2) comes before (1,2) on the board, yet its line must be the one left at the
    // end. That holds only if the trials for a win come after those for a block, not if both marks
    // are tried cell by cell.
    winning_line = {-7, -7};
    ASSERT_EQ(-1, check_winner(board));
    choose_computer_move(board);
    EXPECT_TRUE(same_line(WinningLine{LINE_ROW, 0}, winning_line)) << "got " << describe(winning_line);

    // Only blocking trials complete lines, at (1,0) and last at (2,2), on diagonal 0.
    const Board blocks = {{{X, E, O}, {E, X, E}, {X, O, E}}};
    // Afterwards winning_line names a diagonal that the real board does not hold, since the trial
    // crosses are gone. It describes the board only after check_winner has returned a mark for
    // that board.
    winning_line = {-7, -7};
    choose_computer_move(blocks);
    EXPECT_TRUE(same_line(WinningLine{LINE_DIAGONAL, 0}, winning_line)) << "got " << describe(winning_line);
}

// Replays the random pick the way it must draw: column, then row, until the
// cell is empty; then the one number of the pause.
struct ReplayedTurn {
    Cell random_pick;
    // Only used in failure messages, to show how many picks hit an occupied cell.
    int attempts;
    Uint32 pause_ms;
    // The number drawn after the pause. It shows whether the code under test took exactly as many
    // numbers as the replay.
    int next_number;
};

// Reseeds the global generator, so the caller must seed again before running the real code. The
// board needs an empty cell, or the loop never ends.
ReplayedTurn replay_turn(unsigned seed, const Board& board)
{
    std::srand(seed);
    ReplayedTurn turn{};
    do {
        turn.random_pick.col = std::rand() % 3;
        turn.random_pick.row = std::rand() % 3;
        ++turn.attempts;
    } while (board[turn.random_pick.row][turn.random_pick.col] != E);
    // The remainder is 0 to 999, so the pause is 1000 to 1999 ms; a drawn 2345 gives 345 + 1000 =
    // 1345.
    turn.pause_ms = static_cast<Uint32>(std::rand() % 1000 + 1000);
    turn.next_number = std::rand();
    return turn;
}

TEST(ComputerMove, DrawsItsNumbersInOrderAndThePauseAfterThem)
{
    const unsigned seed = 20261216;
    std::printf("seed %u\n", seed);
    // Two cells open, no threat, and no open cell mirrored across the main
    // diagonal by another: a pick that drew the row before the column would
    // land elsewhere or take another number of attempts.
    const Board quiet = {{{X, E, E}, {O, O, X}, {X, X, O}}};
    const Board threat = {{{X, X, E}, {O, E, E}, {E, E, E}}};  // block decides, pick still drawn
    for (const Board* board : {&quiet, &threat}) {
        for (unsigned run = 0; run < 50; ++run) {
            const ReplayedTurn expected = replay_turn(seed + run, *board);
            // Back to the start of the sequence that replay_turn used up, so both draw the same
            // numbers.
            std::srand(seed + run);
            clear_recording();
            const Cell got = choose_computer_move(*board);
            thinking_pause();
            const int next_number = std::rand();
            if (board == &quiet) {
                EXPECT_TRUE(got.row == expected.random_pick.row && got.col == expected.random_pick.col)
                    << "seed " << seed + run << ": expected (" << expected.random_pick.row << ","
                    << expected.random_pick.col << "), got (" << got.row << "," << got.col << ")";
            } else {
                EXPECT_TRUE(got.row == 0 && got.col == 2) << "seed " << seed + run;
            }
            // The recording was cleared before the move was chosen, so equality with a single
            // entry also shows that choosing recorded nothing.
            EXPECT_EQ(std::vector<std::string>{"delay " + std::to_string(expected.pause_ms)}, recorded_calls)
                << "seed " << seed + run << " after " << expected.attempts << " attempts";
            EXPECT_EQ(expected.next_number, next_number) << "seed " << seed + run << ": numbers drawn out of step";
        }
    }
}

TEST(ThinkingPause, StaysWithinOneToTwoSeconds)
{
    const unsigned seed = 4242;
    std::printf("seed %u\n", seed);
    std::srand(seed);
    // Larger than any pause, so the first one measured replaces it.
    Uint32 shortest = 1u << 30;
    Uint32 longest = 0;
    for (int i = 0; i < 5000; ++i) {
        clear_recording();
        thinking_pause();
        ASSERT_EQ(1u, recorded_calls.size());
        // Skips the six characters of "delay ", so "delay 1345" gives 1345. The size check above
        // must come first, as it guards the index 0.
        const Uint32 ms = static_cast<Uint32>(std::stoul(recorded_calls[0].substr(6)));
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);
    }
    EXPECT_GE(shortest, 1000u);
    EXPECT_LE(longest, 1999u);
    // With 5000 draws over 1000 values, missing all of the lowest ten has a chance of about 0.99
    // to the power 5000, practically nil. The same holds for the top ten below.
    EXPECT_LT(shortest, 1010u) << "the range is not used to its bottom";
    EXPECT_GT(longest, 1989u) << "the range is not used to its top";
}

TEST(ComputerMove, EveryOnePlayerPositionGetsALegalWinningOrBlockingReply)
{
    const unsigned seed = 77;
    std::printf("seed %u\n", seed);
    std::srand(seed);
    int replies = 0;
    // The person may play any empty cell; the computer's reply is forced by a
    // win or a block, and otherwise may be any empty cell.
    std::function<void(Board&)> person_moves = [&](Board& board) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (board[row][col] != E) {
                    continue;
                }
                board[row][col] = X;
                // The computer replies only while the game is open: a line or a ninth mark by the
                // person ends this branch.
                if (first_complete_line(board) == nullptr && !board_full(board)) {
                    const Board before = board;
                    const Cell got = choose_computer_move(board);
                    ++replies;
                    ASSERT_EQ(before, board) << "board changed";
                    ASSERT_EQ(E, board[got.row][got.col]) << "occupied cell chosen" << describe(board);
                    std::vector<Cell> wins, blocks;
                    for (int r = 0; r < 3; ++r) {
                        for (int c = 0; c < 3; ++c) {
                            if (board[r][c] == E && completes_line(board, r, c, O)) {
                                // Cells are collected row by row, so back() below is the last one,
                                // the same choice that the table of threats expects.
                                wins.push_back({r, c});
                            }
                            if (board[r][c] == E && completes_line(board, r, c, X)) {
                                blocks.push_back({r, c});
                            }
                        }
                    }
                    const std::vector<Cell>& forced = !wins.empty() ? wins : blocks;
                    if (!forced.empty()) {
                        EXPECT_TRUE(got.row == forced.back().row && got.col == forced.back().col)
                            << (wins.empty() ? "missed the block" : "missed the win") << ", got (" << got.row << ","
                            << got.col << ")" << describe(board);
                    }
                    if (!wins.empty()) {
                        // The continue skips the restoring line at the end of the loop body, so
                        // the cross has to be taken back here as well.
                        board[row][col] = E;
                        continue;  // the game ends with the computer's win
                    }
                    for (int r = 0; r < 3; ++r) {
                        for (int c = 0; c < 3; ++c) {
                            // Without a threat every empty cell is followed, whatever was picked,
                            // so the positions covered do not depend on the random numbers. With a
                            // threat only the actual reply is followed.
                            const bool possible = forced.empty() ? board[r][c] == E : (r == got.row && c == got.col);
                            if (possible) {
                                board[r][c] = O;
                                // No winning cell exists at this point, so the nought just placed
                                // completes no line and the person always continues from an open
                                // game.
                                person_moves(board);
                                board[r][c] = E;
                            }
                        }
                    }
                }
                board[row][col] = E;
            }
        }
    };
    Board board;
    clear_board(board);
    person_moves(board);
    // Guards against a walk that stops early and passes because it checked hardly anything.
    EXPECT_GT(replies, 1000);
}

}  // namespace
