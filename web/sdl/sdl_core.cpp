// SDL_Init and SDL_Quit, the error text, the clock and the sleep, and reading files of the module's file system.
#include "platform.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <cstdarg>
#include <cstdio>

namespace {

char error_text[256] = "";
Uint32 initialised = 0;
double started_at = 0.0;

EM_JS(int, page_has_canvas, (), {
    return Module["canvas"] ? 1 : 0;
});

EM_JS(int, page_has_web_audio, (), {
    return typeof AudioContext === "function" ? 1 : 0;
});

FILE* file_of(SDL_RWops* context)
{
    return static_cast<FILE*>(context->hidden.stdio.fp);
}

int file_seek(SDL_RWops* context, int offset, int whence)
{
    if (std::fseek(file_of(context), offset, whence) != 0) {
        set_error("Error seeking in datastream");
        return -1;
    }
    return static_cast<int>(std::ftell(file_of(context)));
}

int file_read(SDL_RWops* context, void* ptr, int size, int maxnum)
{
    const size_t count = std::fread(ptr, static_cast<size_t>(size), static_cast<size_t>(maxnum), file_of(context));
    if (count == 0 && std::ferror(file_of(context)) != 0) {
        set_error("Error reading from datastream");
        return -1;
    }
    return static_cast<int>(count);
}

int file_write(SDL_RWops* context, const void* ptr, int size, int num)
{
    const size_t count = std::fwrite(ptr, static_cast<size_t>(size), static_cast<size_t>(num), file_of(context));
    if (count == 0 && std::ferror(file_of(context)) != 0) {
        set_error("Error writing to datastream");
        return -1;
    }
    return static_cast<int>(count);
}

int file_close(SDL_RWops* context)
{
    const int result = context->hidden.stdio.autoclose != 0 ? std::fclose(file_of(context)) : 0;
    delete context;
    return result == 0 ? 0 : -1;
}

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
    constexpr int STEP = 64 * 1024;
    bytes.clear();
    int got = 0;
    do {
        const size_t at = bytes.size();
        bytes.resize(at + STEP);
        got = src->read(src, bytes.data() + at, 1, STEP);
        bytes.resize(at + static_cast<size_t>(got < 0 ? 0 : got));
    } while (got > 0);
    if (close_after) {
        src->close(src);
    }
    return got == 0;
}

extern "C" {

int SDL_Init(Uint32 flags)
{
    // Only what the page can give is started: a canvas to draw on and Web
    // Audio to sound through. Timers need nothing of their own.
    if ((flags & SDL_INIT_VIDEO) != 0 && page_has_canvas() == 0) {
        set_error("No canvas to draw on: the page gave the module none");
        return -1;
    }
    if ((flags & SDL_INIT_AUDIO) != 0 && page_has_web_audio() == 0) {
        set_error("No Web Audio in this browser");
        return -1;
    }
    if (initialised == 0) {
        started_at = emscripten_get_now();
    }
    initialised |= flags | SDL_INIT_TIMER;
    return 0;
}

void SDL_Quit(void)
{
    stop_audio();
    stop_events();
    stop_video();
    initialised = 0;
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
    FILE* opened = std::fopen(file, mode);
    if (opened == nullptr) {
        set_error("Couldn't open %s", file);
        return nullptr;
    }
    SDL_RWops* source = new SDL_RWops{};
    source->seek = file_seek;
    source->read = file_read;
    source->write = file_write;
    source->close = file_close;
    source->hidden.stdio.autoclose = 1;
    source->hidden.stdio.fp = opened;
    return source;
}

}  // extern "C"
