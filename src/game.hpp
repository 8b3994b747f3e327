// The game's state and flow: the event loop, mode selection, moves, results and the computer's turn.
#pragma once

#include "rules.hpp"

#include <SDL.h>

// The marks and flags start as they stand before the first game, so no record
// of them is ever read unset; show_opening clears the board.
struct GameState {
    Board board;
    int current_mark = MARK_X;  // MARK_X or MARK_O: the mark the next grid click places
    int game_over = 1;          // 1 while grid clicks are ignored: before the first game and after a result
    int one_player = 0;         // 1 when the computer plays the noughts
    int winner = -1;            // the latest check_winner on board: -1 or a mark
};

// The one game of the run.
extern GameState game;

// Clears the board, shows the opening screen and plays the intro cue.
void show_opening();

// Handles events until the user quits.
void run_event_loop();

// What the loop does with one event; false when the user asked to quit.
bool dispatch_event(const SDL_Event& event);

void start_new_game(int one_player);
void handle_grid_click(int row, int col);
void show_win();
void show_draw();
void shade_result(bool is_draw);
void computer_reply();
