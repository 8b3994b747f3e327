// The bare SDL program the game is measured against: a window, the audio device, one present, a present for each click, and the wait for quit.
#include "library_defaults.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* label)
{
    std::fprintf(stderr, "Error: %s: %s\n", label, SDL_GetError());
    std::exit(1);
}

}  // namespace

int main(int /*argc*/, char* /*argv*/[])
{
    // The same steps, in the same order and with the same settings, as the
    // game's start-up, less the pictures, the sounds and the drawing.
    set_library_defaults();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fail("SDL_Init");
    }
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (screen == nullptr) {
        fail("SDL_SetVideoMode");
    }
    if (SDL_Init(SDL_INIT_AUDIO) < 0) {
        fail("SDL_Init audio");
    }
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) < 0) {
        fail("Mix_OpenAudio");
    }
    SDL_Flip(screen);

    SDL_Event event;
    for (;;) {
        if (SDL_WaitEvent(&event) == 0) {
            SDL_Delay(10);
            continue;
        }
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
            break;
        }
        // The least a program can do to show a click, for the web page's
        // click to present beside the game's; left alone, it never presents.
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            SDL_Flip(screen);
        }
    }
    SDL_Quit();
    return 0;
}
