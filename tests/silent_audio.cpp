// A preload for the executable's tests: SDL_Init refuses the audio subsystem alone and passes every other call on.
#include <SDL.h>

#include <dlfcn.h>

extern "C" int SDL_Init(Uint32 flags)
{
    // Exactly the game's call for audio; video, or audio asked for together
    // with something else, goes to SDL unchanged.
    if (flags == SDL_INIT_AUDIO) {
        return -1;
    }
    using InitFunction = int (*)(Uint32);
    static const auto real_init = reinterpret_cast<InitFunction>(dlsym(RTLD_NEXT, "SDL_Init"));
    return real_init != nullptr ? real_init(flags) : -1;
}
