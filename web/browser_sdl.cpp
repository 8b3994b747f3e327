// What the browser's SDL emulation lacks or does its own way: SDL_WaitEvent, a new cue cutting off the last, word of each present.
#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>

extern "C" {

int __real_Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks);
int __real_SDL_Flip(SDL_Surface* surface);

namespace {

// As long as the desktop's SDL 1.2 sleeps between two looks at its queue.
constexpr int WAIT_POLL_MS = 10;

}  // namespace

// The emulation has no blocking wait, and the page's one thread must return to
// the browser for input to arrive at all. Each sleep unwinds the game's stack
// (ASYNCIFY) and hands the thread back; the game resumes where it waited.
int SDL_WaitEvent(SDL_Event* event)
{
    while (SDL_PollEvent(event) == 0) {
        emscripten_sleep(WAIT_POLL_MS);
    }
    return 1;
}

// The desktop mixer stops whatever still sounds on a channel when a new chunk
// starts there; the emulation starts the new one beside it. Halting first gives
// the desktop's one cue at a time, the latest winning.
int __wrap_Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks)
{
    if (channel >= 0) {
        Mix_HaltChannel(channel);
    }
    return __real_Mix_PlayChannelTimed(channel, chunk, loops, ticks);
}

// The emulation draws straight onto the page's canvas, so a present itself
// changes nothing; the page counts them and notes when they came.
int __wrap_SDL_Flip(SDL_Surface* surface)
{
    const int result = __real_SDL_Flip(surface);
    EM_ASM({
        if (Module["onPresent"]) {
            Module["onPresent"]();
        }
    });
    return result;
}

}  // extern "C"
