// What the web build's SDL and SDL_mixer files share: the error text, reading a whole file source, and each part's shutdown.
#pragma once

#include <SDL.h>

#include <vector>

// Sets the text SDL_GetError returns, printf-style.
void set_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads the source to its end; false (with the error set) when src is NULL
// or a read fails (a read giving -1, as SDL's do on an error). The source is closed when close_after is set, also on
// failure, as SDL's loaders close theirs with freesrc.
bool read_whole(SDL_RWops* src, bool close_after, std::vector<Uint8>& bytes);

// The screen as it is now, or NULL before SDL_SetVideoMode.
SDL_Surface* current_screen();

// The page's input reaches SDL_WaitEvent from SDL_SetVideoMode on.
void start_events();

// Each part lets go of what it holds in the page; SDL_Quit calls all three.
void stop_video();
void stop_events();
void stop_audio();
