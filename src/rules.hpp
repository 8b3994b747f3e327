// The rules of the game: the board, line detection and the computer opponent, as plain data.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::int32_t CELL_EMPTY = -1;
inline constexpr std::int32_t MARK_X = 0;
inline constexpr std::int32_t MARK_O = 1;

inline constexpr int BOARD_SIZE = 3;

using Board = std::array<std::array<std::int32_t, 3>, 3>;   // board[row][col]

inline constexpr std::int32_t LINE_ROW = 0;
inline constexpr std::int32_t LINE_COLUMN = 1;
inline constexpr std::int32_t LINE_DIAGONAL = 2;

// For a diagonal, index 0 runs from the top-left corner down to the bottom-right
// one, index 1 from the bottom-left corner up to the top-right one.
struct WinningLine { std::int32_t kind; std::int32_t index; };

// The last line check_winner found on any board it was given; never reset.
extern WinningLine winning_line;

void clear_board(Board& board);
void copy_board(const Board& src, Board& dst);
bool board_full(const Board& board);

// The mark filling the first complete line in scan order (rows and columns
// interleaved, then the diagonals), or -1. Records that line in winning_line.
int check_winner(const Board& board);

bool line_contains(const WinningLine& line, int row, int col);

struct Cell { int row; int col; };

// The computer's cell for the noughts: one that completes a line of noughts,
// else one that blocks a line of crosses, else a random empty cell. The board
// must have an empty cell and no complete line; it is left unchanged.
Cell choose_computer_move(const Board& board);

// Blocks the calling thread for 1000 to 1999 ms, so the computer seems to think.
void thinking_pause();
