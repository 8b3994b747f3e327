// Which of the two SDL 1.2 libraries this process has loaded: the classic one, or the one over SDL 2.
#pragma once

#include <SDL.h>

#include <string>

// The compatibility library over SDL 2 numbers its releases from 1.2.50 up;
// the classic library ended at 1.2.15. The dynamic linker picks the library
// for the test and for the game it starts alike, so the test's answer is the
// game's too.
inline bool sdl_is_compat()
{
    const SDL_version* linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

inline std::string sdl_library_name()
{
    const SDL_version* linked = SDL_Linked_Version();
    return std::string(sdl_is_compat() ? "the compatibility library over SDL 2" : "the classic SDL") + " " +
           std::to_string(linked->major) + "." + std::to_string(linked->minor) + "." +
           std::to_string(linked->patch);
}
