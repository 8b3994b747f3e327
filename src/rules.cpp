// Board operations, line detection and the computer opponent's choice of cell.
#include "rules.hpp"

#include <SDL.h>

#include <cstdlib>

WinningLine winning_line = {LINE_ROW, 0};

namespace {

// The computer tries each move on a fresh copy of the real board here.
Board scratch_board;

constexpr int THINK_MIN_MS = 1000;
constexpr int THINK_SPREAD_MS = 1000;

bool same_mark(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return a == b && b == c && a != CELL_EMPTY;
}

int found_line(std::int32_t kind, std::int32_t index, std::int32_t mark)
{
    winning_line = {kind, index};
    return mark;
}

int random_below_three()
{
    return std::rand() % BOARD_SIZE;
}

}  // namespace

void clear_board(Board& board)
{
    for (auto& row : board) {
        row.fill(CELL_EMPTY);
    }
}

void copy_board(const Board& src, Board& dst)
{
    dst = src;
}

bool board_full(const Board& board)
{
    bool full = true;
    for (const auto& row : board) {
        for (std::int32_t cell : row) {
            full = full && cell != CELL_EMPTY;
        }
    }
    return full;
}

int check_winner(const Board& board)
{
    for (int i = 0; i < BOARD_SIZE; ++i) {
        if (same_mark(board[i][0], board[i][1], board[i][2])) {
            return found_line(LINE_ROW, i, board[i][0]);
        }
        if (same_mark(board[0][i], board[1][i], board[2][i])) {
            return found_line(LINE_COLUMN, i, board[0][i]);
        }
    }
    if (same_mark(board[0][0], board[1][1], board[2][2])) {
        return found_line(LINE_DIAGONAL, 0, board[0][0]);
    }
    if (same_mark(board[2][0], board[1][1], board[0][2])) {
        return found_line(LINE_DIAGONAL, 1, board[2][0]);
    }
    return -1;
}

bool line_contains(const WinningLine& line, int row, int col)
{
    switch (line.kind) {
    case LINE_ROW:
        return row == line.index;
    case LINE_COLUMN:
        return col == line.index;
    case LINE_DIAGONAL:
        return (line.index == 0 && row == col) || (line.index == 1 && col == BOARD_SIZE - 1 - row);
    default:
        return false;
    }
}

Cell choose_computer_move(const Board& board)
{
    // The random pick always runs, so the pause's number is always the one
    // drawn after the last attempt, whatever decides the move.
    Cell pick = {0, 0};
    do {
        pick.col = random_below_three();
        pick.row = random_below_three();
    } while (board[pick.row][pick.col] != CELL_EMPTY);

    // Blocking first, winning second: a later hit replaces an earlier one, so
    // a win beats a block and the last hit in row-major order stands.
    for (std::int32_t trial_mark : {MARK_X, MARK_O}) {
        for (int row = 0; row < BOARD_SIZE; ++row) {
            for (int col = 0; col < BOARD_SIZE; ++col) {
                if (board[row][col] != CELL_EMPTY) {
                    continue;
                }
                copy_board(board, scratch_board);
                scratch_board[row][col] = trial_mark;
                if (check_winner(scratch_board) == trial_mark) {
                    pick = {row, col};
                }
            }
        }
    }
    return pick;
}

void thinking_pause()
{
    SDL_Delay(static_cast<Uint32>(std::rand() % THINK_SPREAD_MS + THINK_MIN_MS));
}
