// SDL_Init and SDL_Quit, the error text, the clock and the sleep, and reading the files the page hands the game.
#include "platform.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// The page's side, in sdl_core.lib.js: whether the page gave a canvas and
// has Web Audio; a file's size, waiting until its set has arrived, -1 when
// no set has it; and its bytes, copied into a buffer of that size.
extern "C" {
int page_has_canvas(void);
int page_has_web_audio(void);
int page_file_size(const char* path, int path_size);
void page_file_copy(Uint8* to);
}

namespace {

char error_text[256] = "";
bool clock_started = false;
double started_at = 0.0;

// The subsystems the page can start.
constexpr Uint32 SUBSYSTEMS = SDL_INIT_VIDEO | SDL_INIT_AUDIO;

}  // namespace

void set_error(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    (void)std::vsnprintf(error_text, sizeof error_text, format, arguments);
    va_end(arguments);
}

bool read_whole(SDL_RWops* src, bool close_after, std::vector<Uint8>& bytes)
{
    if (src == nullptr) {
        set_error("Passed a NULL data source");
        return false;
    }
    if (!close_after) {
        set_error("freesrc 0: this build's loaders always close their source (freesrc 1)");
        return false;
    }
    bytes = std::move(src->bytes);
    delete src;
    return true;
}

extern "C" {

int SDL_Init(Uint32 flags)
{
    // Only what the page can give is started: a canvas to draw on and Web
    // Audio to sound through.
    if ((flags & ~SUBSYSTEMS) != 0) {
        set_error("SDL_Init: subsystems 0x%x; this build starts video and audio only",
                  static_cast<unsigned>(flags & ~SUBSYSTEMS));
        return -1;
    }
    if ((flags & SDL_INIT_VIDEO) != 0 && page_has_canvas() == 0) {
        set_error("No canvas to draw on: the page gave the module none");
        return -1;
    }
    if ((flags & SDL_INIT_AUDIO) != 0 && page_has_web_audio() == 0) {
        set_error("No Web Audio in this browser");
        return -1;
    }
    if (!clock_started) {
        started_at = emscripten_get_now();
        clock_started = true;
    }
    return 0;
}

void SDL_Quit(void)
{
    stop_audio();
    stop_events();
    stop_video();
    clock_started = false;
}

char* SDL_GetError(void)
{
    return error_text;
}

Uint32 SDL_GetTicks(void)
{
    return static_cast<Uint32>(emscripten_get_now() - started_at);
}

// The page has one thread: the sleep unwinds the game's stack (ASYNCIFY) and
// hands the thread back to the browser, which resumes the game afterwards.
void SDL_Delay(Uint32 ms)
{
    emscripten_sleep(ms);
}

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode)
{
    if (file == nullptr || *file == '\0' || mode == nullptr || *mode == '\0') {
        set_error("SDL_RWFromFile(): No file or no mode specified");
        return nullptr;
    }
    // The game only reads its pictures and sounds.
    if (std::strcmp(mode, "rb") != 0) {
        set_error("SDL_RWFromFile(): mode \"%s\"; this build opens files for reading only (\"rb\")", mode);
        return nullptr;
    }
    // The game's working folder is the root: "/images/grid.bmp" is
    // "images/grid.bmp".
    const char* path = file;
    while (*path == '/') {
        ++path;
    }
    const int path_size = static_cast<int>(std::strlen(path));
    const int size = page_file_size(path, path_size);
    if (size < 0) {
        set_error("Couldn't open %s", file);
        return nullptr;
    }
    // The bytes land in a buffer of their own and come over in one copy: a
    // vector of the file's size would be zero-filled a byte at a time first,
    // which at this build's size setting costs more than the copy.
    auto* buffer = static_cast<Uint8*>(std::malloc(static_cast<size_t>(size) + 1));
    if (buffer == nullptr) {
        set_error("Out of memory for %s", file);
        return nullptr;
    }
    page_file_copy(buffer);
    auto* opened = new SDL_RWops{std::vector<Uint8>(buffer, buffer + size)};
    std::free(buffer);
    return opened;
}

}  // extern "C"
