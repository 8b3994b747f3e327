// The whole life of the process: start-up, the opening screen, the event loop, quit.
#include "game.hpp"
#include "library_defaults.hpp"
#include "presentation.hpp"

int main(int /*argc*/, char* /*argv*/[])
{
    set_library_defaults();
    open_window();
    open_audio();
    load_images();
    load_sounds();

    show_opening();
    run_event_loop();

    // Nothing is freed first: SDL_Quit shuts video and audio down together.
    SDL_Quit();
    return 0;
}
