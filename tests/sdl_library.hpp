// Which SDL 1.2 library this process has loaded, and that library's own words and ways where the libraries differ.
#pragma once

#include <SDL.h>

#include <dlfcn.h>

#include <string>

// One row per library release whose texts we have seen: a row holds from its
// version until the next row's. The compatibility library over SDL 2 numbers
// its releases from 1.2.50 up; the classic library ended at 1.2.15. The
// dynamic linker picks the library for a test and for the game it starts
// alike, so the test's answer is the game's too.
struct SdlLibrary {
    const char* name;
    bool over_sdl2;
    int from_patch;  // the row holds from 1.2.<from_patch> on
    // What SDL_RWFromFile says after "Couldn't open <path>" of a file that is not there.
    const char* missing_file_tail;
    // SDL_Init's reason when SDL_VIDEODRIVER=no-such-driver.
    const char* unknown_video_driver;
    // Mix_OpenAudio's reason when ALSA is the only driver and has no such device.
    const char* no_sound_device;
    // Whether it plays a WAV file whose samples stop short of its header's length.
    bool plays_short_sounds;
};

inline constexpr SdlLibrary SDL_LIBRARIES[] = {
    {"the classic SDL", false, 0, "", "No available video device", "No available audio device", false},
    // Debian 12's release, 1.2.60, over SDL 2.26.
    {"the compatibility library over SDL 2", true, 50, "", "no-such-driver not available",
     "ALSA: Couldn't open audio device: No such file or directory", true},
    // Debian 13's release, 1.2.68, over SDL 2.32, adds the system's reason to a failed open.
    {"the compatibility library over SDL 2", true, 68, ": No such file or directory", "no-such-driver not available",
     "ALSA: Couldn't open audio device: No such file or directory", true},
};

inline const SdlLibrary& sdl_library()
{
    const SDL_version* linked = SDL_Linked_Version();
    const SdlLibrary* found = &SDL_LIBRARIES[0];
    for (const SdlLibrary& row : SDL_LIBRARIES) {
        if (linked->patch >= row.from_patch) {
            found = &row;
        }
    }
    return *found;
}

inline bool sdl_is_compat()
{
    return sdl_library().over_sdl2;
}

inline std::string sdl_library_name()
{
    const SDL_version* linked = SDL_Linked_Version();
    return std::string(sdl_library().name) + " " + std::to_string(linked->major) + "." +
           std::to_string(linked->minor) + "." + std::to_string(linked->patch);
}

// SDL's reason for a file at `path` that does not exist.
inline std::string sdl_missing_file_reason(const std::string& path)
{
    return "Couldn't open " + path + sdl_library().missing_file_tail;
}

// The version of the SDL 2 beneath the compatibility library, which it loads
// by this name; 0 for its parts where there is none (the classic library).
struct Sdl2Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

inline Sdl2Version sdl2_beneath()
{
    Sdl2Version version;
    if (!sdl_is_compat()) {
        return version;
    }
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return version;
    }
    struct {
        Uint8 major, minor, patch;
    } linked = {};
    if (auto* get_version = reinterpret_cast<void (*)(void*)>(dlsym(library, "SDL_GetVersion"))) {
        get_version(&linked);
        version = {linked.major, linked.minor, linked.patch};
    }
    dlclose(library);
    return version;
}

// sdl2-compat, the SDL 2 over SDL 3, numbers its releases 2.32.50 and up.
// From 2.32.58 on it rounds a click's place in the game's pixels to the
// nearest whole pixel, where SDL 2 itself cuts it to the pixel it falls in:
// a click on the second half of a game pixel's device pixels goes to the
// next game pixel.
inline bool sdl2_rounds_clicks()
{
    const Sdl2Version version = sdl2_beneath();
    return version.major == 2 && version.minor == 32 && version.patch >= 58;
}
