// Entry point of the in-process tests: starts the game's SDL side once, with the dummy drivers.
#include "presentation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class GameStartUp : public testing::Environment {
public:
    void SetUp() override
    {
        // No display and no sound card here: SDL's own dummy drivers stand in.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        open_window();
        open_audio();
        load_images();
        load_sounds();
    }
    // As the game does when it quits: SDL 1.2 over SDL 2 runs an audio thread
    // that would still be calling into the mixer while the process exits.
    void TearDown() override { SDL_Quit(); }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GameStartUp);
    return RUN_ALL_TESTS();
}
