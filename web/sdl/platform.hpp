// What the web build's SDL and SDL_mixer files share: the error text, reading a whole file, and each part's shutdown.
#pragma once

#include <SDL.h>

#include <vector>

// Sets the text SDL_GetError returns, printf-style.
void set_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A file the page hands the game, opened by SDL_RWFromFile for reading: its
// bytes, whole. The page keeps the game's files itself, so the module needs
// no file system of its own.
struct SDL_RWops {
    std::vector<Uint8> bytes;
};

// Reads the source to its end and closes it, as SDL's loaders do with
// freesrc 1; false, with the error set, when src is NULL. The game's loaders
// always hand their source over, so one kept open (close_after false) is
// refused, and left open.
bool read_whole(SDL_RWops* src, bool close_after, std::vector<Uint8>& bytes);

// The page's input reaches SDL_WaitEvent from SDL_SetVideoMode on.
void start_events();

// Each part lets go of what it holds in the page; SDL_Quit calls all three.
void stop_video();
void stop_events();
void stop_audio();
