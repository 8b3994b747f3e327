// The game flow: the event loop, mode selection, moves and results, and the computer's reply.
#include "game.hpp"

#include "presentation.hpp"

#include <cstdlib>

GameState game = {};

namespace {

// What belongs to each mark, indexed by MARK_X and MARK_O.
struct MarkLook {
    SDL_Surface* ImageSet::*cell_picture;
    Mix_Chunk* SoundSet::*placed_cue;
    SDL_Surface* ImageSet::*turn_picture;
    SDL_Surface* ImageSet::*win_picture;
};

constexpr MarkLook MARK_LOOKS[] = {
    {&ImageSet::x, &SoundSet::x, &ImageSet::turn_x, &ImageSet::win_x},
    {&ImageSet::o, &SoundSet::o, &ImageSet::turn_o, &ImageSet::win_o},
};

// SDL 1.2 waits in steps of 10 ms itself; back off as long after an error.
constexpr Uint32 WAIT_ERROR_BACKOFF_MS = 10;

const MarkLook& look_of(int mark)
{
    return MARK_LOOKS[mark];
}

int other_mark(int mark)
{
    return mark == MARK_X ? MARK_O : MARK_X;
}

void show_status(SDL_Surface* picture)
{
    blit_at(picture, PANEL_X, STATUS_Y);
}

// Draws a freshly recorded mark and plays its cue; presents nothing.
void draw_mark(int row, int col, int mark)
{
    blit_at(images.*look_of(mark).cell_picture, cell_to_pixel(col), cell_to_pixel(row));
    play_cue(sounds.*look_of(mark).placed_cue);
}

void handle_mouse_press(int x, int y)
{
    if (x < GRID_SIZE && y < GRID_SIZE) {
        if (game.game_over == 0) {
            handle_grid_click(pixel_to_cell(y), pixel_to_cell(x));
        }
        return;
    }
    if (y >= BUTTON_1P_Y && y < STATUS_Y) {
        start_new_game(y < BUTTON_2P_Y ? 1 : 0);
    }
}

}  // namespace

void show_opening()
{
    clear_board(game.board);
    draw_opening_screen();
    game.game_over = 1;
    game.one_player = 0;
    game.current_mark = MARK_X;
    present();
    play_cue(sounds.intro);
}

bool dispatch_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_KEYDOWN:
        return event.key.keysym.sym != SDLK_ESCAPE;
    case SDL_MOUSEBUTTONDOWN:
        handle_mouse_press(event.button.x, event.button.y);
        return true;
    default:
        return true;
    }
}

void run_event_loop()
{
    SDL_Event event;
    for (;;) {
        // On an error the record still holds the previous event, which must
        // not be handled twice: wait again instead.
        if (SDL_WaitEvent(&event) == 0) {
            SDL_Delay(WAIT_ERROR_BACKOFF_MS);
            continue;
        }
        if (!dispatch_event(event)) {
            return;
        }
    }
}

void start_new_game(int one_player)
{
    game.one_player = one_player;
    std::srand(SDL_GetTicks());
    clear_board(game.board);
    draw_new_game_screen(one_player == 1);
    game.game_over = 0;
    game.current_mark = MARK_X;
    present();
    play_cue(sounds.start);
}

void handle_grid_click(int row, int col)
{
    if (game.board[row][col] != CELL_EMPTY) {
        play_cue(sounds.badspot);
        return;
    }
    game.board[row][col] = game.current_mark;
    draw_mark(row, col, game.current_mark);

    // The line test comes first, so a ninth move that completes a line wins.
    game.winner = check_winner(game.board);
    if (game.winner != -1) {
        show_win();
        return;
    }
    game.game_over = board_full(game.board) ? 1 : 0;
    if (game.game_over == 1) {
        show_draw();
        return;
    }

    game.current_mark = other_mark(game.current_mark);
    show_status(images.*look_of(game.current_mark).turn_picture);
    present();
    if (game.one_player == 1 && game.current_mark == MARK_O) {
        computer_reply();
        return;
    }
    present();
}

void show_win()
{
    game.game_over = 1;
    play_cue(sounds.win);
    show_status(images.*look_of(game.winner).win_picture);
    shade_result(false);
    present();
    present();
}

void show_draw()
{
    show_status(images.win_draw);
    play_cue(sounds.draw);
    shade_result(true);
    present();
    present();
}

void shade_result(bool is_draw)
{
    for (int row = 0; row < BOARD_SIZE; ++row) {
        for (int col = 0; col < BOARD_SIZE; ++col) {
            if (is_draw || !line_contains(winning_line, row, col)) {
                shade_cell(row, col);
            }
        }
    }
    stripe_panel(BUTTON_1P_Y, STATUS_Y - 1);
}

void computer_reply()
{
    const Cell cell = choose_computer_move(game.board);
    game.board[cell.row][cell.col] = MARK_O;
    thinking_pause();
    draw_mark(cell.row, cell.col, MARK_O);
    present();
    game.current_mark = MARK_X;
    show_status(images.turn_x);
    present();

    // The computer's trial boards may have overwritten winning_line; this
    // check on the real board writes it again before show_win reads it.
    // A nought never fills the board, so no draw test follows.
    game.winner = check_winner(game.board);
    if (game.winner != -1) {
        show_win();
        return;
    }
    present();
}
