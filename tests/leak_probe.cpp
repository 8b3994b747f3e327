// Leaks a block of its own with SDL running, so the sanitized build proves that the leak suppressions hide SDL's and Mesa's allocations only.
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

// Out of line, so the leaked block's stack names this program and no library.
[[gnu::noinline]] char* make_block()
{
    char* block = new char[4099];
    std::memset(block, 'x', 4099);
    return block;
}

}  // namespace

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || SDL_SetVideoMode(320, 240, 16, 0) == nullptr) {
        std::fprintf(stderr, "SDL did not start: %s\n", SDL_GetError());
        return 2;
    }
    char* volatile block = make_block();
    std::printf("made a block of 4099 bytes at %p and dropped it\n", static_cast<void*>(block));
    block = nullptr;
    SDL_Quit();
    return 0;
}
