// The floor page's sound maker: the same worker and runtime as the game's, making no sound, as the floor's pack holds no picture.
#include "assets.hpp"

bool make_sounds(const std::filesystem::path&)
{
    return true;
}
