// One row of the game's tables of pictures and sounds (IMAGE_ASSETS, SOUND_ASSETS) by its field, so a test names a picture or a sound whatever its file is called.
#pragma once

#include "presentation.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

template <typename Entry, std::size_t N, typename Field>
const Entry& entry_of(const Entry (&entries)[N], Field field)
{
    const Entry* found =
        std::find_if(std::begin(entries), std::end(entries), [&](const Entry& entry) { return entry.field == field; });
    if (found == std::end(entries)) {
        std::abort();  // a field the table does not list: the test itself is wrong
    }
    return *found;
}

inline const ImageAsset& picture_entry(SDL_Surface* ImageSet::*field)
{
    return entry_of(IMAGE_ASSETS, field);
}

inline const SoundAsset& sound_entry(Mix_Chunk* SoundSet::*field)
{
    return entry_of(SOUND_ASSETS, field);
}

// "images/start_1ply.bmp" -> "start_1ply.bmp"
inline std::string file_name(const char* path)
{
    return std::filesystem::path(path).filename().string();
}
