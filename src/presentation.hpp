// Start-up, the window, the pictures and cues, the screen layout and the drawing primitives.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 240;
inline constexpr int SCREEN_DEPTH = 16;

// The grid: cell origins are CELL_PITCH apart; the first CELL_FACE pixels of
// each pitch are the cell's face, the rest is grid line.
inline constexpr int CELL_PITCH = 84;
inline constexpr int CELL_FACE = 72;
inline constexpr int GRID_SIZE = 240;

// The side panel, top to bottom: title, the two mode buttons, the status.
inline constexpr int PANEL_X = 240;
inline constexpr int PANEL_WIDTH = 80;
inline constexpr int BUTTON_1P_Y = 120;
inline constexpr int BUTTON_2P_Y = 160;
inline constexpr int STATUS_Y = 200;
inline constexpr int BUTTON_HEIGHT = 40;

// Shading darkens two rows of every three of a cell's face; striping darkens
// every second row of a panel band.
inline constexpr int SHADE_PERIOD = 3;
inline constexpr int SHADE_BAR = 2;
inline constexpr int STRIPE_PERIOD = 2;

inline constexpr int CUE_CHANNEL = 0;

inline constexpr int AUDIO_FREQUENCY = 44100;
inline constexpr Uint16 AUDIO_FORMAT = AUDIO_S16LSB;
inline constexpr int AUDIO_CHANNELS = 2;
inline constexpr int AUDIO_CHUNK_SIZE = 4096;

struct ImageSet {
    SDL_Surface* grid;
    SDL_Surface* x;
    SDL_Surface* o;
    SDL_Surface* title;
    SDL_Surface* turn_x;
    SDL_Surface* turn_o;
    SDL_Surface* win_x;
    SDL_Surface* win_o;
    SDL_Surface* win_draw;
    SDL_Surface* start_1ply;
    SDL_Surface* start_2ply;
};

struct SoundSet {
    Mix_Chunk* intro;
    Mix_Chunk* x;
    Mix_Chunk* o;
    Mix_Chunk* badspot;
    Mix_Chunk* win;
    Mix_Chunk* draw;
    Mix_Chunk* start;
};

struct ImageAsset {
    SDL_Surface* ImageSet::*field;
    const char* path;
    const char* label;
    int width;
    int height;
};

struct SoundAsset {
    Mix_Chunk* SoundSet::*field;
    const char* path;
    const char* label;
};

// Load order and failure labels. The buttons' labels carry a "win_" prefix
// that their file names lack. These rows are the one list of the game's
// files: the install rules, the package's test, the asset generator and the
// tests on both sides read them as written, a row a line, opening with its
// field and its path.
inline constexpr ImageAsset IMAGE_ASSETS[] = {
    {&ImageSet::grid, "images/grid.bmp", "grid.bmp", GRID_SIZE, GRID_SIZE},
    {&ImageSet::x, "images/x.bmp", "x.bmp", CELL_FACE, CELL_FACE},
    {&ImageSet::o, "images/o.bmp", "o.bmp", CELL_FACE, CELL_FACE},
    {&ImageSet::title, "images/title.bmp", "title.bmp", PANEL_WIDTH, BUTTON_1P_Y},
    {&ImageSet::turn_x, "images/turn_x.bmp", "turn_x.bmp", PANEL_WIDTH, BUTTON_HEIGHT},
    {&ImageSet::turn_o, "images/turn_o.bmp", "turn_o.bmp", PANEL_WIDTH, BUTTON_HEIGHT},
    {&ImageSet::win_x, "images/win_x.bmp", "win_x.bmp", PANEL_WIDTH, BUTTON_HEIGHT},
    {&ImageSet::win_o, "images/win_o.bmp", "win_o.bmp", PANEL_WIDTH, BUTTON_HEIGHT},
    {&ImageSet::win_draw, "images/win_draw.bmp", "win_draw.bmp", PANEL_WIDTH, BUTTON_HEIGHT},
    {&ImageSet::start_1ply, "images/start_1ply.bmp", "win_start_1ply.bmp", PANEL_WIDTH, BUTTON_HEIGHT},
    {&ImageSet::start_2ply, "images/start_2ply.bmp", "win_start_2ply.bmp", PANEL_WIDTH, BUTTON_HEIGHT},
};

inline constexpr SoundAsset SOUND_ASSETS[] = {
    {&SoundSet::intro, "sounds/intro.wav", "intro.wav"},
    {&SoundSet::x, "sounds/x.wav", "x.wav"},
    {&SoundSet::o, "sounds/o.wav", "o.wav"},
    {&SoundSet::badspot, "sounds/badspot.wav", "badspot.wav"},
    {&SoundSet::win, "sounds/win.wav", "win.wav"},
    {&SoundSet::draw, "sounds/draw.wav", "draw.wav"},
    {&SoundSet::start, "sounds/start.wav", "start.wav"},
};

// Created during start-up and kept, unchanged, until the process ends.
extern SDL_Surface* screen;
extern ImageSet images;
extern SoundSet sounds;
extern bool audio_enabled;

// Pixel to cell and cell to pixel, along either axis of the grid.
constexpr int pixel_to_cell(int pixel) { return pixel / CELL_PITCH; }
constexpr int cell_to_pixel(int cell) { return cell * CELL_PITCH; }

[[noreturn]] void fatal_sdl_error(const char* label);
SDL_Surface* load_image(const char* path);
Mix_Chunk* load_sound(const char* path);
void play_cue(Mix_Chunk* chunk);

// The start-up steps, in the order main takes them. Each failure is fatal.
void open_window();
void open_audio();
void load_images();
void load_sounds();

void blit_at(SDL_Surface* image, int x, int y);
void stripe_panel(int top, int bottom);
void shade_cell(int row, int col);
void present();

void draw_opening_screen();
void draw_new_game_screen(bool one_player);
